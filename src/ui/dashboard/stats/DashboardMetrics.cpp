#include "ui/dashboard/stats/DashboardMetrics.h"

#include "ui/dashboard/stats/CumulativeStats.h"

#include <limits>

DashboardMetrics DashboardMetrics::calculate(const CumulativeStats& stats) {
    DashboardMetrics metrics;
    metrics.totalTranscriptions = stats.totalTranscriptions();
    if (metrics.totalTranscriptions < 1) {
        return {};
    }
    metrics.totalWords = stats.totalWords();
    metrics.timeSaved = stats.timeSaved();
    metrics.typingTime = CumulativeStats::typingSeconds(metrics.totalWords);
    metrics.speedMultiplier = stats.speedMultiplier();
    metrics.averageWPM = stats.averageWPM();
    metrics.totalRecordingTime = stats.totalRecordingTime();
    metrics.averageSessionDuration = stats.averageSessionDuration();
    if (__builtin_mul_overflow(metrics.totalWords, kKeystrokesPerWord, &metrics.keystrokesSaved)) {
        metrics.keystrokesSaved =
            metrics.totalWords > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return metrics;
}
