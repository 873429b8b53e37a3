#pragma once

#include <QString>

#include <optional>

// How a `contains` search (Predicate::textContains: Qt's case-insensitive substring test) is asked of a
// field's trigram index (see StoreIndexes). The index only narrows the rows down: the exact test still
// runs on what it finds, so the index may find too much but must never miss a row. That holds when
//   - the text searched for has at least three characters: shorter ones are not in a trigram index at
//     all, and the search reads every row instead;
//   - each of its characters is folded by the index's tokenizer (SQLite's own Unicode tables) to the same
//     character as every other character Qt folds it together with. Where SQLite's tables are older than
//     Qt's (Cyrillic and Georgian letters added since, for example), the search reads every row instead.
//     Which characters those are is asked of this SQLite itself, once, the first time it matters.
class SubstringIndex {
public:
    // The FTS5 query for the rows whose field may contain `needle`, or none when the index cannot answer.
    static std::optional<QString> matchExpression(const QString& needle);
    // Whether the index folds the character's case as Qt does (see above).
    static bool foldsLikeQt(char32_t character);
};
