#include "platform/desktop/DesktopRoutes.h"

#include <QCoreApplication>

DesktopRoutes& DesktopRoutes::shared() {
    static DesktopRoutes* instance = new DesktopRoutes(QCoreApplication::instance());
    return *instance;
}

void DesktopRoutes::setKeyRoute(const InputRoute& route) {
    if (route == m_keyRoute) {
        return;
    }
    m_keyRoute = route;
    Q_EMIT keyRouteChanged();
}

void DesktopRoutes::setTypingRoute(const TypingRoute& route) {
    if (route == m_typingRoute) {
        return;
    }
    m_typingRoute = route;
    Q_EMIT typingRouteChanged();
}
