#include "cleanup/WordReplacementIndex.h"

#include "cleanup/TextCharacters.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace {

// Scripts written without spaces between words: a `\b` there would only match at the edges of a whole
// run of text, so their variants are replaced wherever they occur.
constexpr std::array<std::pair<char32_t, char32_t>, 5> kNoSpaceScriptRanges{{
    {0x3040, 0x309F},  // Hiragana
    {0x30A0, 0x30FF},  // Katakana
    {0x4E00, 0x9FFF},  // CJK Unified Ideographs
    {0xAC00, 0xD7AF},  // Hangul Syllables
    {0x0E00, 0x0E7F},  // Thai
}};

}  // namespace

QStringList WordReplacementIndex::variantsOf(const QString& originalText) {
    QStringList variants;
    for (const QString& piece : originalText.split(u',', Qt::SkipEmptyParts)) {
        const QString variant = piece.trimmed();
        if (!variant.isEmpty()) {
            variants.push_back(variant);
        }
    }
    return variants;
}

bool WordReplacementIndex::usesWordBoundaries(const QString& variant) {
    for (const uint scalar : variant.toUcs4()) {
        for (const auto& [first, last] : kNoSpaceScriptRanges) {
            if (scalar >= first && scalar <= last) {
                return false;
            }
        }
    }
    return true;
}

WordReplacementIndex::WordReplacementIndex(const QStringList& originalTexts) : m_originalTexts(originalTexts) {
    QStringList folded;
    for (qsizetype rule = 0; rule < originalTexts.size(); ++rule) {
        for (const QString& written : variantsOf(originalTexts.at(rule))) {
            Variant variant;
            variant.rule = rule;
            variant.text = written.normalized(QString::NormalizationForm_C);
            variant.wholeWords = usesWordBoundaries(variant.text);
            const auto id = static_cast<qsizetype>(m_variants.size());
            if (variant.wholeWords) {
                m_matched.push_back(id);
                folded.append(TextCharacters::caseFolded(variant.text));
            } else {
                m_alwaysTried.push_back(id);
            }
            m_variants.push_back(std::move(variant));
        }
    }
    m_matcher = PhraseMatcher(folded);
}

std::vector<qsizetype> WordReplacementIndex::candidates(QStringView folded) const {
    std::vector<qsizetype> found = m_matcher.phrasesIn(folded);
    for (qsizetype& phrase : found) {
        phrase = m_matched[static_cast<std::size_t>(phrase)];
    }
    // Both lists are ascending (phrases were added in variant order), so one merge keeps the order.
    std::vector<qsizetype> merged;
    merged.reserve(found.size() + m_alwaysTried.size());
    std::merge(found.begin(), found.end(), m_alwaysTried.begin(), m_alwaysTried.end(), std::back_inserter(merged));
    return merged;
}
