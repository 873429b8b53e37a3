#pragma once

#include "cleanup/WordDiff.h"

#include <QList>

#include <utility>

// What comparing a produced text with the user's edit of it found:
//  - identical: nothing to learn (the same words, or only changes that were dropped: letter case, or a
//    new word that does not resemble the old one);
//  - complex: not a small set of in-place word substitutions (words added, removed or rewritten);
//  - substitutions: a non-empty list of replaced words in ascending position order.
struct DiffResult {
    enum class Kind { identical, complex, substitutions };

    Kind kind = Kind::identical;
    QList<WordDiff> substitutions;  // empty unless kind is substitutions

    static DiffResult identical() { return {}; }
    static DiffResult complex() { return {Kind::complex, {}}; }
    static DiffResult withSubstitutions(QList<WordDiff> diffs) { return {Kind::substitutions, std::move(diffs)}; }

    friend bool operator==(const DiffResult&, const DiffResult&) = default;
};
