#include "ui/history/TranscriptionMetrics.h"

#include "cleanup/TextCharacters.h"

#include <cmath>
#include <limits>

qint64 TranscriptionMetrics::wordCount(const QString& text) {
    qint64 words = 0;
    bool inWord = false;
    for (const QChar character : text) {
        if (character.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

qint64 TranscriptionMetrics::wordsPerMinute(qint64 words, double durationSeconds) {
    if (!(durationSeconds > 0)) {
        return 0;
    }
    const double rate = std::trunc(static_cast<double>(words) / durationSeconds * 60.0);
    return rate >= static_cast<double>(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                           : static_cast<qint64>(rate);
}

QString TranscriptionMetrics::formatDuration(double seconds) {
    // Not-a-number and negative lengths (a damaged entry) read as nothing rather than as garbage.
    const double whole = std::isfinite(seconds) && seconds > 0 ? std::trunc(seconds) : 0.0;
    const auto total = static_cast<long long>(std::min(whole, 1e15));
    return QString::asprintf("%lld:%02lld", total / 60, total % 60);
}

QString TranscriptionMetrics::formatProcessingTime(double seconds) {
    // QString::asprintf ignores the locale, so the decimal separator is always a point.
    return QString::asprintf("%.1fs", seconds);
}

qint64 TranscriptionMetrics::characterCount(const QString& text) {
    return TextCharacters::characterCount(text);
}
