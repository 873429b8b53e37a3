#pragma once

#include "platform/desktop/InputRoute.h"
#include "platform/desktop/TypingRoute.h"

#include <QObject>

// The routes this session uses to reach the desktop, for whoever shows them (the tray's Hotkey menu, the
// settings' permissions, the first-run steps): the back-ends publish here what they chose and why, and
// every change is announced. Main thread.
class DesktopRoutes : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static DesktopRoutes& shared();

    InputRoute keyRoute() const { return m_keyRoute; }
    void setKeyRoute(const InputRoute& route);

    TypingRoute typingRoute() const { return m_typingRoute; }
    void setTypingRoute(const TypingRoute& route);

Q_SIGNALS:
    void keyRouteChanged();
    void typingRouteChanged();

private:
    InputRoute m_keyRoute = InputRoute::none();
    TypingRoute m_typingRoute = TypingRoute::none();
};
