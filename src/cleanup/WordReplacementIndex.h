#pragma once

#include "cleanup/PhraseMatcher.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// What the dictionary's trigger texts come to once prepared for matching, kept from one dictation to the
// next while the rules stay the same: every rule's variants (the comma-separated pieces, trimmed, in the
// composed form), whether each is matched as whole words, and one automaton over their case-folded forms.
// It answers which variants can match a text at all with a single pass over the text, where asking each
// of thousands of rules would search the text thousands of times.
class WordReplacementIndex {
public:
    struct Variant {
        qsizetype rule = 0;  // position of its rule in the list the index was built from
        QString text;        // composed (NFC)
        // False for scripts written without spaces between words: replaced wherever it occurs.
        bool wholeWords = true;
    };

    // `originalTexts`: the rules' trigger texts, in the order the rules are applied.
    explicit WordReplacementIndex(const QStringList& originalTexts);

    // Whether the index was built from exactly these trigger texts, in this order.
    bool isFor(const QStringList& originalTexts) const { return m_originalTexts == originalTexts; }

    // Every variant of every rule, rule by rule and in written order within a rule.
    const std::vector<Variant>& variants() const { return m_variants; }

    // The indexes into variants(), ascending, of those that may match a text whose case folding is
    // `folded`: each whole-word variant whose folded form occurs in it, and every variant without word
    // boundaries (those are always tried).
    std::vector<qsizetype> candidates(QStringView folded) const;

    // A rule's variants in written order: the comma-separated pieces, trimmed, empty ones dropped.
    static QStringList variantsOf(const QString& originalText);
    // False for text in scripts written without spaces between words (Japanese kana, CJK ideographs,
    // Hangul syllables, Thai).
    static bool usesWordBoundaries(const QString& variant);

private:
    QStringList m_originalTexts;
    std::vector<Variant> m_variants;
    // Phrase i of the matcher is the whole-word variant m_matched[i].
    PhraseMatcher m_matcher;
    std::vector<qsizetype> m_matched;
    std::vector<qsizetype> m_alwaysTried;
};
