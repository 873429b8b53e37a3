#include "cleanup/TextDiffEngine.h"

#include "cleanup/TextCharacters.h"

#include <algorithm>
#include <vector>

namespace {

// A changed word counts as a correction only while at least this share of the words stayed as they were.
constexpr double kMinimumMatchingShare = 0.5;
// Words sharing more than this many leading characters are taken as one word corrected.
constexpr qsizetype kResemblingPrefixLength = 2;
// Words differing in at most this share of the longer one's characters are taken as one word corrected.
constexpr double kResemblingDistanceShare = 0.4;
// More substitutions than this share of the words (at least one) is a rewrite, not a correction.
constexpr qsizetype kSubstitutionPercentLimit = 30;

QString composedWord(const QString& word) {
    return word.normalized(QString::NormalizationForm_C);
}

// The form two words are compared in: full lower-casing, then canonical composition so that equivalent
// spellings of an accented letter compare equal.
QString folded(const QString& word) {
    return composedWord(word.toLower());
}

qsizetype commonPrefixLength(const QStringList& lhs, const QStringList& rhs) {
    const qsizetype limit = std::min(lhs.size(), rhs.size());
    qsizetype length = 0;
    while (length < limit && lhs.at(length) == rhs.at(length)) {
        ++length;
    }
    return length;
}

}  // namespace

QStringList TextDiffEngine::tokenize(const QString& text) {
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Every whitespace or line-break character lies in the BMP, so one UTF-16 unit decides.
        if (text.at(i).isSpace()) {
            if (start >= 0) {
                words.push_back(text.mid(start, i - start));
                start = -1;
            }
        } else if (start < 0) {
            start = i;
        }
    }
    if (start >= 0) {
        words.push_back(text.mid(start));
    }
    return words;
}

qsizetype TextDiffEngine::levenshteinDistance(const QString& lhs, const QString& rhs) {
    const QStringList first = TextCharacters::characters(lhs);
    const QStringList second = TextCharacters::characters(rhs);
    if (first.isEmpty()) {
        return second.size();
    }
    if (second.isEmpty()) {
        return first.size();
    }
    const auto columns = static_cast<std::size_t>(second.size()) + 1;
    std::vector<qsizetype> previous(columns);
    std::vector<qsizetype> current(columns);
    for (std::size_t j = 0; j < columns; ++j) {
        previous[j] = static_cast<qsizetype>(j);
    }
    for (qsizetype i = 0; i < first.size(); ++i) {
        current[0] = i + 1;
        for (std::size_t j = 1; j < columns; ++j) {
            const qsizetype substitution =
                previous[j - 1] + (first.at(i) == second.at(static_cast<qsizetype>(j) - 1) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[columns - 1];
}

DiffResult TextDiffEngine::diff(const QString& original, const QString& edited) {
    const QStringList originalWords = tokenize(original);
    const QStringList editedWords = tokenize(edited);

    const qsizetype count = originalWords.size();
    if (editedWords.size() != count) {
        return DiffResult::complex();
    }
    if (std::equal(originalWords.cbegin(), originalWords.cend(), editedWords.cbegin(),
                   [](const QString& lhs, const QString& rhs) { return composedWord(lhs) == composedWord(rhs); })) {
        return DiffResult::identical();
    }

    std::vector<QString> originalFolded;
    std::vector<QString> editedFolded;
    qsizetype matching = 0;
    for (qsizetype i = 0; i < count; ++i) {
        originalFolded.push_back(folded(originalWords.at(i)));
        editedFolded.push_back(folded(editedWords.at(i)));
        if (originalFolded.back() == editedFolded.back()) {
            ++matching;
        }
    }
    if (static_cast<double>(matching) / static_cast<double>(count) < kMinimumMatchingShare) {
        return DiffResult::complex();
    }

    QList<WordDiff> kept;
    for (qsizetype i = 0; i < count; ++i) {
        const QString& before = originalFolded[static_cast<std::size_t>(i)];
        const QString& after = editedFolded[static_cast<std::size_t>(i)];
        if (before == after) {
            continue;
        }
        bool resembles = before.contains(after) || after.contains(before);
        if (!resembles) {
            const QStringList beforeCharacters = TextCharacters::characters(before);
            const QStringList afterCharacters = TextCharacters::characters(after);
            resembles = commonPrefixLength(beforeCharacters, afterCharacters) > kResemblingPrefixLength;
            if (!resembles) {
                const qsizetype longer = std::max(beforeCharacters.size(), afterCharacters.size());
                resembles = static_cast<double>(levenshteinDistance(before, after)) / static_cast<double>(longer) <=
                            kResemblingDistanceShare;
            }
        }
        if (resembles) {
            kept.push_back(WordDiff{originalWords.at(i), editedWords.at(i), i});
        }
    }

    const qsizetype limit = std::max<qsizetype>(1, kSubstitutionPercentLimit * count / 100);
    if (kept.size() > limit) {
        return DiffResult::complex();
    }
    if (kept.isEmpty()) {
        return DiffResult::identical();
    }
    return DiffResult::withSubstitutions(std::move(kept));
}
