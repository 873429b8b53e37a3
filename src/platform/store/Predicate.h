#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// A condition on a record's fields, built in code and turned into SQL by the context. Field names
// are checked against the entity's schema and values are always bound as parameters, so no part of
// a predicate is ever pasted into the SQL text. A default-constructed predicate matches everything.
//
//   Predicate::compare("qualityRating", Predicate::Comparison::less, 0)
//       && !Predicate::contains("text", userQuery)
//
// Equality is null-safe: `equal(field, {})` matches absent values and `notEqual(field, "x")` also
// matches rows where the field is absent. Ordering comparisons never match an absent value, and
// neither do their negations. `contains` ignores case (Unicode case folding, not only ASCII) and takes
// the text literally: '%', '_' and quotes are ordinary characters. `isIn` matches a present value
// equal to one of the list's (an empty list matches nothing); it keeps a condition on many ids one
// flat test instead of a deep chain of `||`.
class Predicate {
public:
    enum class Comparison {
        equal,
        notEqual,
        less,
        lessOrEqual,
        greater,
        greaterOrEqual,
        containsCaseInsensitive,
        isNull,
        isNotNull,
        isIn,
    };
    enum class Kind { all, comparison, conjunction, disjunction, negation };

    Predicate() = default;

    static Predicate compare(const QString& field, Comparison comparison, const QVariant& value = {});
    static Predicate equal(const QString& field, const QVariant& value);
    static Predicate notEqual(const QString& field, const QVariant& value);
    static Predicate contains(const QString& field, const QString& text);
    static Predicate isNull(const QString& field);
    static Predicate isNotNull(const QString& field);
    static Predicate isIn(const QString& field, const QVariantList& values);

    // The test `contains` makes, for callers that match values in memory exactly as a fetch would.
    static bool textContains(const QString& text, const QString& needle);

    friend Predicate operator&&(const Predicate& lhs, const Predicate& rhs);
    friend Predicate operator||(const Predicate& lhs, const Predicate& rhs);
    friend Predicate operator!(const Predicate& operand);

    Kind kind() const;
    // For comparisons.
    const QString& field() const;
    Comparison comparison() const;
    const QVariant& value() const;
    // For conjunctions and disjunctions two operands, for a negation one.
    const std::vector<Predicate>& operands() const;

private:
    struct Node {
        Kind kind = Kind::all;
        QString field;
        Comparison comparison = Comparison::equal;
        QVariant value;
        std::vector<Predicate> operands;
    };

    explicit Predicate(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    const Node& node() const;

    std::shared_ptr<const Node> m_node;  // immutable, so copies share it
};
