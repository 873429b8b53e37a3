/*
 * Turns a change of the current desktop on the root window into a signal. The constructor has
 * X11Desktop watch the property and installs the event filter only if that gave an atom; an atom
 * of 0 means not watching, and the destructor goes by it too.
 */
#include "platform/desktop/x11/DesktopSwitchWatcher.h"

#include "platform/desktop/x11/X11Desktop.h"

#include <qguiapplication_platform.h>
#include <QCoreApplication>
#include <QGuiApplication>

DesktopSwitchWatcher::DesktopSwitchWatcher(QObject* parent) : QObject(parent) {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    m_atom = X11Desktop::watchCurrentDesktop(x11->connection());
    if (m_atom != 0) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

// The application object may be gone before this one, and then there is nothing to remove the
// filter from.
DesktopSwitchWatcher::~DesktopSwitchWatcher() {
    if (m_atom != 0 && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool DesktopSwitchWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // The type is checked first, because `message` points to an xcb event only under this name.
    if (eventType == "xcb_generic_event_t" && X11Desktop::isRootPropertyChange(message, m_atom)) {
        Q_EMIT desktopSwitched();
    }
    return false;  // everyone else still sees the event
}
