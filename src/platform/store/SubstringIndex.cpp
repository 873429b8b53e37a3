/*
 * Turns a search text into a quoted FTS5 phrase for a trigram index, or into nothing when the
 * index could miss a row. The choice rests on a set of characters found by comparing Qt's case
 * folding with what the trigram tokenizer does to the same characters in a probe database.
 * matchExpression asks foldsLikeQt about the characters of the text; the first such question pays
 * for the probe, and later ones read the stored result. A probe that fails partway leaves the
 * index marked unavailable, and no text gets an expression.
 */
#include "platform/store/SubstringIndex.h"

#include "platform/base/Logging.h"
#include "platform/store/SqliteDatabase.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <vector>

QUELVOX_LOGGING_CATEGORY(lcSubstringIndex, "ModelStore")

namespace {

// Counted in code points, not in UTF-16 units.
constexpr qsizetype kTrigram = 3;
constexpr char32_t kLastCodePoint = 0x10FFFF;

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

struct Folding {
    bool available = false;  // false: this SQLite has no trigram tokenizer, the index is never asked
    // Holds whole fold classes: when one member is tokenized differently, its partners are listed
    // too, since a text with any of them could miss a row holding the odd one.
    QSet<char32_t> unsafe;
};

// Each character Qt folds together with another, with what the trigram tokenizer makes of it. The
// tokenizer is asked through a table of one three-character document per character, whose only trigram
// then starts with the character as the tokenizer folded it.
Folding probeFolding() {
    QElapsedTimer timer;
    timer.start();
    QHash<char32_t, std::vector<char32_t>> classes;  // Qt's fold → every character with that fold
    for (char32_t c = 1; c <= kLastCodePoint; ++c) {
        if (isSurrogate(c)) {
            continue;
        }
        if (const char32_t folded = QChar::toCaseFolded(c); folded != c) {
            std::vector<char32_t>& members = classes[folded];
            // The fold itself fails the `folded != c` test, so the first character that folds to
            // it brings it in. 'A' (0x41) folds to 'a' (0x61), which makes the class {0x61, 0x41}.
            if (members.empty()) {
                members.push_back(folded);
            }
            members.push_back(c);
        }
    }

    Folding folding;
    auto opened = SqliteDatabase::open(QString());
    if (!opened) {
        return folding;
    }
    SqliteDatabase& probe = *opened.value();
    if (!probe.execute(QStringLiteral("CREATE VIRTUAL TABLE probe USING fts5(x, tokenize='trigram')")) ||
        !probe.execute(QStringLiteral("CREATE VIRTUAL TABLE terms USING fts5vocab(probe, instance)")) ||
        !probe.execute(QStringLiteral("BEGIN"))) {
        return folding;
    }
    auto insert = probe.prepare(QStringLiteral("INSERT INTO probe(rowid, x) VALUES (?, ?)"));
    if (!insert) {
        return folding;
    }
    for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
        for (const char32_t c : it.value()) {
            insert.value().reset();
            // The rowid is the code point, so a term read back through `doc` names the character
            // it came from.
            insert.value().bindInteger(1, c);
            insert.value().bindText(2, QString::fromUcs4(&c, 1) + QStringLiteral("ab"));
            if (insert.value().step() == SqliteStatement::StepResult::failed) {
                return folding;
            }
        }
    }
    if (!probe.execute(QStringLiteral("COMMIT"))) {
        return folding;
    }
    QHash<char32_t, char32_t> tokenized;
    auto terms = probe.prepare(QStringLiteral("SELECT doc, term FROM terms"));
    if (!terms) {
        return folding;
    }
    while (terms.value().step() == SqliteStatement::StepResult::row) {
        const QList<uint> term = terms.value().text(1).toUcs4();
        tokenized.insert(static_cast<char32_t>(terms.value().integer(0)), term.isEmpty() ? 0 : term.first());
    }
    for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
        const std::vector<char32_t>& members = it.value();
        // Zero stands for "no term came back", which makes the class count as split.
        const char32_t first = tokenized.value(members.front(), 0);
        const bool split = std::any_of(members.begin(), members.end(),
                                       [&](char32_t c) { return first == 0 || tokenized.value(c, 0) != first; });
        if (split) {
            for (const char32_t c : members) {
                folding.unsafe.insert(c);
            }
        }
    }
    folding.available = true;
    qCInfo(lcSubstringIndex) << "Search index folding checked in" << timer.elapsed() << "ms:" << folding.unsafe.size()
                             << "characters are searched without it";
    return folding;
}

const Folding& folding() {
    // A function-local static is initialized once, and threads that arrive meanwhile wait for it.
    static const Folding probed = probeFolding();
    return probed;
}

}  // namespace

bool SubstringIndex::foldsLikeQt(char32_t character) {
    return folding().available && !folding().unsafe.contains(character);
}

std::optional<QString> SubstringIndex::matchExpression(const QString& needle) {
    if (!needle.isValidUtf16()) {
        return std::nullopt;
    }
    qsizetype characters = 0;
    for (const char32_t c : QStringView(needle).toUcs4()) {
        if (c == 0 || isSurrogate(c) || !foldsLikeQt(c)) {
            return std::nullopt;
        }
        // Two emoji take four UTF-16 units but count as two here, which is too short.
        ++characters;
    }
    if (characters < kTrigram) {
        return std::nullopt;
    }
    // One phrase, taken literally: inside the quotes only a quote is special, and it is doubled.
    QString phrase = needle;
    // The text say "hi" ends up as "say ""hi""".
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + phrase + QLatin1Char('"');
}
