#pragma once

#include <QDateTime>
#include <QIcon>
#include <QString>

// An application seen at the start of a recording: the one the text goes back to.
struct DetectedApp {
    QString bundleID;  // on Linux the desktop-file id or WM_CLASS
    QString displayName;
    QIcon icon;
    QDateTime lastUsed;
};
