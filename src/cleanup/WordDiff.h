#pragma once

#include <QString>
#include <QtGlobal>

// One word the user replaced in place: the words exactly as written on each side (letter case and
// attached punctuation kept) and the zero-based index they share in both word lists.
struct WordDiff {
    QString originalWord;
    QString replacementWord;
    qsizetype position = 0;

    friend bool operator==(const WordDiff&, const WordDiff&) = default;
};
