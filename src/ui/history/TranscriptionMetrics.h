#pragma once

#include <QString>

// The numbers the history shows about an entry, each written the one way every view writes it.
class TranscriptionMetrics {
public:
    TranscriptionMetrics() = delete;

    // "m:ss" of the whole seconds, truncated; minutes are never carried into hours (3725 s is "62:05").
    static QString formatDuration(double seconds);
    // Processing seconds with one decimal and the unit: "2.3s". A point in every locale.
    static QString formatProcessingTime(double seconds);
    // User-perceived characters (grapheme clusters): an emoji or a letter with its accent is one.
    static qint64 characterCount(const QString& text);
};
