#pragma once

#include <QtGlobal>

class CumulativeStats;

// The dashboard's figures of the lifetime counters, read afresh for every card and the story. All zero
// before the first counted dictation, whatever stale words or seconds the other counters hold.
struct DashboardMetrics {
    // Each word saves about this many key presses: five letters and a space.
    static constexpr qint64 kKeystrokesPerWord = 6;

    qint64 totalTranscriptions = 0;
    qint64 totalWords = 0;
    double timeSaved = 0.0;   // seconds
    double typingTime = 0.0;  // seconds the same words take to type
    double speedMultiplier = 0.0;
    qint64 averageWPM = 0;
    double totalRecordingTime = 0.0;  // seconds
    double averageSessionDuration = 0.0;
    qint64 keystrokesSaved = 0;

    static DashboardMetrics calculate(const CumulativeStats& stats);
};
