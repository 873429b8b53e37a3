#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

// How far recognised text is from what was said, for tests of real speech engines.
namespace WordErrorRate {

// Lower case, punctuation gone (apostrophes kept), split at white space.
inline QStringList normalizedWords(const QString& text) {
    QString cleaned = text.toLower();
    cleaned.remove(QRegularExpression(QStringLiteral(R"([^\w\s'])")));
    return cleaned.split(QRegularExpression(QStringLiteral(R"(\s+)")), Qt::SkipEmptyParts);
}

// Word-level edit distance over the reference length.
inline double of(const QString& reference, const QString& hypothesis) {
    const QStringList ref = normalizedWords(reference);
    const QStringList hyp = normalizedWords(hypothesis);
    std::vector<qsizetype> previous(static_cast<std::size_t>(hyp.size() + 1));
    std::vector<qsizetype> current(previous.size());
    for (qsizetype j = 0; j <= hyp.size(); ++j) {
        previous[static_cast<std::size_t>(j)] = j;
    }
    for (qsizetype i = 1; i <= ref.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= hyp.size(); ++j) {
            const auto at = [](qsizetype k) { return static_cast<std::size_t>(k); };
            const qsizetype substitution = previous[at(j - 1)] + (ref[i - 1] == hyp[j - 1] ? 0 : 1);
            current[at(j)] = std::min({previous[at(j)] + 1, current[at(j - 1)] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return static_cast<double>(previous.back()) / static_cast<double>(std::max<qsizetype>(ref.size(), 1));
}

}  // namespace WordErrorRate
