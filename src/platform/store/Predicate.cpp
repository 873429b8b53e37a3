#include "platform/store/Predicate.h"

Predicate Predicate::compare(const QString& field, Comparison comparison, const QVariant& value) {
    auto node = std::make_shared<Node>();
    node->kind = Kind::comparison;
    node->field = field;
    node->comparison = comparison;
    node->value = value;
    return Predicate(std::move(node));
}

Predicate Predicate::equal(const QString& field, const QVariant& value) {
    return compare(field, Comparison::equal, value);
}

Predicate Predicate::notEqual(const QString& field, const QVariant& value) {
    return compare(field, Comparison::notEqual, value);
}

Predicate Predicate::contains(const QString& field, const QString& text) {
    return compare(field, Comparison::containsCaseInsensitive, text);
}

Predicate Predicate::isNull(const QString& field) {
    return compare(field, Comparison::isNull);
}

Predicate Predicate::isNotNull(const QString& field) {
    return compare(field, Comparison::isNotNull);
}

Predicate Predicate::isIn(const QString& field, const QVariantList& values) {
    return compare(field, Comparison::isIn, values);
}

bool Predicate::textContains(const QString& text, const QString& needle) {
    return text.contains(needle, Qt::CaseInsensitive);
}

Predicate operator&&(const Predicate& lhs, const Predicate& rhs) {
    auto node = std::make_shared<Predicate::Node>();
    node->kind = Predicate::Kind::conjunction;
    node->operands = {lhs, rhs};
    return Predicate(std::move(node));
}

Predicate operator||(const Predicate& lhs, const Predicate& rhs) {
    auto node = std::make_shared<Predicate::Node>();
    node->kind = Predicate::Kind::disjunction;
    node->operands = {lhs, rhs};
    return Predicate(std::move(node));
}

Predicate operator!(const Predicate& operand) {
    auto node = std::make_shared<Predicate::Node>();
    node->kind = Predicate::Kind::negation;
    node->operands = {operand};
    return Predicate(std::move(node));
}

const Predicate::Node& Predicate::node() const {
    static const Node matchAll;
    return m_node ? *m_node : matchAll;
}

Predicate::Kind Predicate::kind() const {
    return node().kind;
}

const QString& Predicate::field() const {
    return node().field;
}

Predicate::Comparison Predicate::comparison() const {
    return node().comparison;
}

const QVariant& Predicate::value() const {
    return node().value;
}

const std::vector<Predicate>& Predicate::operands() const {
    return node().operands;
}
