#pragma once

#include "cleanup/DiffResult.h"

#include <QString>
#include <QStringList>

// Compares a text the app produced with what the user made of it, word by word, to find the
// corrections worth learning as dictionary rules. Only edits that keep the number of words and replace
// a few of them in place by resembling words (a spelling fix, a completed name, a changed ending) give
// substitutions; anything bigger is complex, and replacements by unrelated words are ignored.
//
// Words are the pieces between whitespace and line breaks, punctuation attached. Two words match when
// their lower-cased forms are canonically equivalent.
class TextDiffEngine {
public:
    TextDiffEngine() = delete;

    static DiffResult diff(const QString& original, const QString& edited);

private:
    static QStringList tokenize(const QString& text);
    // Levenshtein distance over user-perceived characters (grapheme clusters); a transposition costs 2.
    static qsizetype levenshteinDistance(const QString& lhs, const QString& rhs);
};
