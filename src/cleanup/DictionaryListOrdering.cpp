#include "cleanup/DictionaryListOrdering.h"

#include "platform/base/UserDefaults.h"

#include <QList>
#include <QSet>

#include <numeric>

namespace DictionaryListOrdering {

namespace {

// Scalar values, not UTF-16 units: comparing units would put characters beyond U+FFFF (stored as
// surrogates, 0xD800...) before U+E000...U+FFFF.
QList<uint> sortKey(const QString& text) {
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

// Stable sort of `items` by the text `textOf` gives for each, each key computed once.
template <typename T, typename TextOf>
std::vector<T> sortedByText(std::vector<T> items, TextOf textOf) {
    std::vector<QList<uint>> keys;
    keys.reserve(items.size());
    for (const T& item : items) {
        keys.push_back(sortKey(textOf(item)));
    }
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t lhs, std::size_t rhs) {
        return std::lexicographical_compare(keys[lhs].cbegin(), keys[lhs].cend(), keys[rhs].cbegin(), keys[rhs].cend());
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const std::size_t index : order) {
        sorted.push_back(std::move(items[index]));
    }
    return sorted;
}

}  // namespace

bool textOrderLess(const QString& lhs, const QString& rhs) {
    const QList<uint> left = sortKey(lhs);
    const QList<uint> right = sortKey(rhs);
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

void sortInTextOrder(QStringList& texts) {
    std::vector<QString> items(texts.cbegin(), texts.cend());
    items = sortedByText(std::move(items), [](const QString& text) { return text; });
    texts = QStringList(items.cbegin(), items.cend());
}

std::vector<WordReplacement*> newestFirst(std::vector<WordReplacement*> rules) {
    // Each date read once: a comparison that read both again would cost more than the sort itself on a
    // dictionary of tens of thousands of rules.
    std::vector<std::pair<qint64, WordReplacement*>> dated;
    dated.reserve(rules.size());
    for (WordReplacement* rule : rules) {
        dated.emplace_back(rule->dateAdded().toMSecsSinceEpoch(), rule);
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& lhs, const auto& rhs) { return lhs.first > rhs.first; });
    for (std::size_t i = 0; i < dated.size(); ++i) {
        rules[i] = dated[i].second;
    }
    return rules;
}

bool storedTextLess(QStringView lhs, QStringView rhs) {
    // UTF-16 units in code point order: the surrogates of characters past U+FFFF go after U+E000…U+FFFF.
    const auto inCodePointOrder = [](char16_t unit) -> unsigned {
        if (unit >= 0xE000) {
            return unit - 0x800U;
        }
        return unit >= 0xD800 ? unit + 0x2000U : unit;
    };
    const qsizetype common = std::min(lhs.size(), rhs.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t left = lhs[i].unicode();
        const char16_t right = rhs[i].unicode();
        if (left != right) {
            return inCodePointOrder(left) < inCodePointOrder(right);
        }
    }
    return lhs.size() < rhs.size();
}

std::vector<WordReplacement*> byTriggerText(std::vector<WordReplacement*> rules) {
    return sortedByText(std::move(rules), [](const WordReplacement* rule) { return rule->originalText(); });
}

Kinds byKind(const std::vector<WordReplacement*>& rules) {
    Kinds kinds;
    std::vector<WordReplacement*> learned;
    for (WordReplacement* rule : rules) {
        switch (rule->source()) {
        case WordReplacement::Source::autoLearned:
            learned.push_back(rule);
            break;
        case WordReplacement::Source::manual:
            kinds.manual.push_back(rule);
            break;
        case WordReplacement::Source::dictionaryPack:
            kinds.packs.push_back(rule);
            break;
        case WordReplacement::Source::shortcut:
            break;
        }
    }
    learned = newestFirst(std::move(learned));
    const auto recentEnd = learned.begin() + static_cast<std::ptrdiff_t>(std::min(learned.size(), recentLimit));
    kinds.recent.assign(learned.begin(), recentEnd);
    kinds.older.assign(recentEnd, learned.end());
    kinds.manual = newestFirst(std::move(kinds.manual));
    return kinds;
}

QStringList expandedPackIds(const QString& packsExpanded) {
    return packsExpanded.split(u',', Qt::SkipEmptyParts);
}

QString togglePack(const QString& packsExpanded, const QString& packId) {
    const QStringList pieces = expandedPackIds(packsExpanded);
    QSet<QString> expanded(pieces.cbegin(), pieces.cend());
    if (!expanded.remove(packId)) {
        expanded.insert(packId);
    }
    QStringList sorted(expanded.cbegin(), expanded.cend());
    sortInTextOrder(sorted);
    return sorted.join(u',');
}

void togglePack(const QString& packId, UserDefaults& defaults) {
    defaults.setString(packsExpandedKey, togglePack(defaults.string(packsExpandedKey), packId));
}

}  // namespace DictionaryListOrdering
