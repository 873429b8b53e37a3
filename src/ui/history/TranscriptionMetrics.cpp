#include "ui/history/TranscriptionMetrics.h"

#include "cleanup/TextCharacters.h"

#include <cmath>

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
