#pragma once

#include <QMap>
#include <QString>

// What the download progress view shows for one model, from the controller's progress table: the
// model file fills the first half of the bar and the encoder archive the second, when the download
// has one; otherwise the model file fills it all. The model is named as the user knows it (its display
// name), not by the file name its progress is filed under.
struct DownloadProgressFigures {
    double total = 0;  // 0…1 as computed; the bar clamps it
    int percent = 0;   // whole part of total × 100, never rounded up
    QString phase;

    static DownloadProgressFigures compute(const QString& modelName, const QString& displayName,
                                           const QMap<QString, double>& downloadProgress, bool hasEncoderPart);
};
