#pragma once

#include "platform/desktop/evdev/KeyboardDeviceMonitor.h"

#include <memory>

struct udev;
struct udev_monitor;
class QSocketNotifier;

// KeyboardDeviceMonitor over udev's "input" subsystem events; it waits on udev's socket and costs
// nothing while no device comes or goes.
class UdevKeyboardMonitor final : public KeyboardDeviceMonitor {
    Q_OBJECT

public:
    // Nothing when udev cannot be reached.
    static std::unique_ptr<UdevKeyboardMonitor> start(QObject* parent = nullptr);
    ~UdevKeyboardMonitor() override;

private:
    UdevKeyboardMonitor(udev* context, udev_monitor* monitor, QObject* parent);
    void readEvents();

    udev* m_udev;
    udev_monitor* m_monitor;
    QSocketNotifier* m_notifier;
};
