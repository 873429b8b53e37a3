#include "platform/desktop/evdev/UdevKeyboardMonitor.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>

std::unique_ptr<UdevKeyboardMonitor> UdevKeyboardMonitor::start(QObject* parent) {
    udev* context = udev_new();
    if (context == nullptr) {
        return nullptr;
    }
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (monitor == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor, "input", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor != nullptr) {
            udev_monitor_unref(monitor);
        }
        udev_unref(context);
        return nullptr;
    }
    return std::unique_ptr<UdevKeyboardMonitor>(new UdevKeyboardMonitor(context, monitor, parent));
}

UdevKeyboardMonitor::UdevKeyboardMonitor(udev* context, udev_monitor* monitor, QObject* parent)
    : KeyboardDeviceMonitor(parent), m_udev(context), m_monitor(monitor) {
    m_notifier = new QSocketNotifier(static_cast<qintptr>(udev_monitor_get_fd(m_monitor)), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdevKeyboardMonitor::readEvents);
}

UdevKeyboardMonitor::~UdevKeyboardMonitor() {
    m_notifier->setEnabled(false);
    udev_monitor_unref(m_monitor);
    udev_unref(m_udev);
}

void UdevKeyboardMonitor::readEvents() {
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* node = udev_device_get_devnode(device);
        const char* action = udev_device_get_action(device);
        // Only event nodes carry key events; the input parents and joystick nodes do not.
        if (node != nullptr && action != nullptr && std::strstr(node, "/event") != nullptr) {
            const QString path = QString::fromLocal8Bit(node);
            if (std::strcmp(action, "add") == 0) {
                Q_EMIT deviceAdded(path);
            } else if (std::strcmp(action, "remove") == 0) {
                Q_EMIT deviceRemoved(path);
            }
        }
        udev_device_unref(device);
    }
}
