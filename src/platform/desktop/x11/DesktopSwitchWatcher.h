#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

// Tells when the user switches to another virtual desktop (the window manager's _NET_CURRENT_DESKTOP
// on the root window). Does nothing outside an X11 session.
class DesktopSwitchWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit DesktopSwitchWatcher(QObject* parent = nullptr);
    ~DesktopSwitchWatcher() override;

    bool isWatching() const { return m_atom != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void desktopSwitched();

private:
    std::uint32_t m_atom = 0;
};
