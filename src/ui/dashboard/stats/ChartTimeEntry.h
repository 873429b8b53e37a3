#pragma once

#include <QDate>
#include <QString>

// One point of the seven-day chart: a day, its series ("Voice time" or "Time saved") and its minutes.
struct ChartTimeEntry {
    static inline const QString voiceTime = QStringLiteral("Voice time");
    static inline const QString timeSaved = QStringLiteral("Time saved");

    QDate date;
    QString category;
    double minutes = 0.0;  // never negative

    friend bool operator==(const ChartTimeEntry&, const ChartTimeEntry&) = default;
};
