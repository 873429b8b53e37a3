#pragma once

#include <QObject>
#include <QString>

// Tells when input device nodes appear and disappear (a keyboard plugged in, a Bluetooth keyboard
// waking up), by their path. This base reports nothing.
class KeyboardDeviceMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void deviceAdded(const QString& path);
    void deviceRemoved(const QString& path);
};
