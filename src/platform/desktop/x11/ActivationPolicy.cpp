/*
 * Keeps one policy for the whole process and writes it to the app's windows as their X11
 * skip-taskbar state. set() stores the policy, makes sure that an application-wide event filter is
 * installed and goes over the existing windows; the filter calls apply() for windows shown later.
 * Without an X11 connection apply() returns early, so the policy is merely remembered.
 */
#include "platform/desktop/x11/ActivationPolicy.h"

#include "platform/base/Logging.h"
#include "platform/desktop/x11/X11WindowState.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

QUELVOX_LOGGING_CATEGORY(lcActivationPolicy, "ActivationPolicy")

namespace ActivationPolicy {

namespace {

Policy g_policy = Policy::regular;

// Null without an application object, and on other Qt platforms such as Wayland, where Qt offers
// no QX11Application interface.
xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The root of the first screen, or 0 when the server lists none.
std::uint32_t rootOf(xcb_connection_t* connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data->root : 0;
}

// Gives each window the policy's state as it is shown: the show event comes before the window is
// mapped, so a window manager sees the state from the start.
class ShowWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWindowType()) {
            apply(static_cast<QWindow*>(watched));
        }
        // True would swallow the show event before the window gets it.
        return false;
    }
};

// The static initializer runs once, so repeated calls of set() do not stack up filters. The
// application owns the watcher as its parent.
void watchShows() {
    static ShowWatcher* watcher = [] {
        auto* made = new ShowWatcher;
        made->setParent(qGuiApp);
        qGuiApp->installEventFilter(made);
        return made;
    }();
    (void)watcher;
}

}  // namespace

bool isOrdinaryWindow(const QWindow* window) {
    if (window == nullptr || window->parent() != nullptr) {
        return false;
    }
    const Qt::WindowType type = window->type();
    return type == Qt::Window || type == Qt::Dialog;
}

void apply(QWindow* window) {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || !isOrdinaryWindow(window)) {
        return;
    }
    // winId() creates the native window if there is none yet, so the state has an id to go to even
    // before the first show.
    const auto id = static_cast<std::uint32_t>(window->winId());
    if (!X11WindowState::setSkipTaskbar(connection, rootOf(connection), id, g_policy == Policy::accessory)) {
        qCWarning(lcActivationPolicy) << "could not change the taskbar state of a window" << window->title();
    }
}

void set(Policy policy) {
    if (qGuiApp == nullptr) {
        return;
    }
    // Stored before the loop, since apply() reads the policy from here.
    g_policy = policy;
    watchShows();
    qCInfo(lcActivationPolicy) << (policy == Policy::accessory ? "tray only: windows leave the taskbar"
                                                               : "regular: windows show in the taskbar");
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        apply(window);
    }
}

Policy current() {
    return g_policy;
}

}  // namespace ActivationPolicy
