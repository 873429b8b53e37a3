#include "ui/window/WindowManager.h"

#include "platform/base/Logging.h"
#include "platform/desktop/ApplicationWorkspace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>

QUELVOX_LOGGING_CATEGORY(lcWindowManager, "WindowManager")

namespace {

const char* const kIdentifierProperty = "quelvoxWindowIdentifier";
// When the main window was last shown, in milliseconds of the steady clock.
const char* const kShownAtProperty = "quelvoxShownAt";
// How often in a row the window was found lost after being shown, and shown again.
const char* const kRemapsProperty = "quelvoxRemaps";
// A window manager that keeps losing the window is not asked forever.
constexpr int kMaxRemaps = 3;
// A window just shown is not on screen until the window manager has mapped it, a moment later. One shown
// longer ago that Qt still counts as shown but that is not on screen was withdrawn behind Qt's back (a
// window manager that came up while the app started lost it): it must be asked for anew.
constexpr std::chrono::milliseconds kMapGrace{1500};

constexpr Qt::WindowFlags kMainWindowFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                             Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

qint64 steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Shown for Qt, yet not on the screen (X11, where a window manager maps windows; elsewhere Qt knows).
bool isOffTheScreen(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return window->isVisible() && !window->isMinimized() && handle != nullptr && !handle->isExposed() &&
           QGuiApplication::platformName() == QLatin1String("xcb");
}

// Off the screen, and long enough after it was shown for the window manager to have mapped it.
bool isLostFromTheScreen(const QWidget* window) {
    const QVariant shownAt = window->property(kShownAtProperty);
    return isOffTheScreen(window) && shownAt.isValid() &&
           steadyMilliseconds() - shownAt.toLongLong() >= kMapGrace.count();
}

}  // namespace

WindowManager& WindowManager::shared() {
    static auto* manager = [] {
        auto* created = new WindowManager;
        if (auto* app = QCoreApplication::instance()) {
            created->moveToThread(app->thread());
        }
        return created;
    }();
    return *manager;
}

QString WindowManager::identifier(const QWidget* window) {
    return window != nullptr ? window->property(kIdentifierProperty).toString() : QString();
}

void WindowManager::configureWindow(QWidget* window) {
    if (window == nullptr) {
        qCWarning(lcWindowManager) << "no window to configure";
        return;
    }
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && identifier(other) == mainWindowIdentifier) {
            qCInfo(lcWindowManager) << "a second main window closes; the existing one comes forward";
            window->close();
            showAndActivate(other);
            return;
        }
    }

    // New flags make Qt take a shown window off the screen and put it back: done only when they differ,
    // since a window manager starting at that moment can lose the window in between.
    if (window->windowFlags() != kMainWindowFlags) {
        window->setWindowFlags(kMainWindowFlags);
    }
    window->setAttribute(Qt::WA_DeleteOnClose, false);  // a closed window can be shown again
    window->setWindowTitle(QStringLiteral("Quelvox"));
    placeOnPrimaryScreen(window);
    registerMainWindowIfNeeded(window);
    // In front, without taking the focus from whatever the user is doing.
    window->show();
    window->raise();
    qCInfo(lcWindowManager) << "Main window style: titled, closable, minimizable, resizable at" << window->geometry();
}

void WindowManager::registerMainWindowIfNeeded(QWidget* window) {
    if (window == nullptr || identifier(window) == mainWindowIdentifier) {
        return;
    }
    m_mainWindow = window;
    window->setProperty(kIdentifierProperty, mainWindowIdentifier);
    window->installEventFilter(this);
}

QWidget* WindowManager::resolveMainWindow() {
    if (m_mainWindow) {
        return m_mainWindow;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (identifier(window) == mainWindowIdentifier) {
            m_mainWindow = window;
            window->removeEventFilter(this);
            window->installEventFilter(this);
            return window;
        }
    }
    return nullptr;
}

QWidget* WindowManager::showMainWindow() {
    QWidget* window = resolveMainWindow();
    if (window == nullptr) {
        qCWarning(lcWindowManager) << "asked to show the main window before there is one";
        return nullptr;
    }
    showAndActivate(window);
    return window;
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWidget*>(watched);
    if (window == nullptr || identifier(window) != mainWindowIdentifier) {
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Close && event->spontaneous()) {
        // The user's close hides the window and forgets it until it is asked for again. A close the app
        // asks for itself, as when quitting, goes through.
        event->ignore();
        window->hide();
        if (m_mainWindow == window) {
            m_mainWindow = nullptr;
        }
        return true;
    }
    if (event->type() == QEvent::Show) {
        window->setProperty(kShownAtProperty, steadyMilliseconds());
        watchTheMapping(window);
    }
    if (event->type() == QEvent::WindowActivate) {
        Q_EMIT mainWindowActivated();
    }
    return QObject::eventFilter(watched, event);
}

void WindowManager::watchTheMapping(QWidget* window) {
    // A window manager that starts while the window is being shown can drop the request to map it (openbox
    // 3.6 did, in one start of six): Qt then counts the window as shown while nobody ever sees it. Looked at
    // once, when it should long be on the screen, and shown afresh when it is not.
    QTimer::singleShot(kMapGrace, window, [window] {
        if (window->windowHandle() != nullptr && window->windowHandle()->isExposed()) {
            window->setProperty(kRemapsProperty, 0);
            return;
        }
        if (!isOffTheScreen(window)) {
            return;
        }
        const int remaps = window->property(kRemapsProperty).toInt();
        if (remaps >= kMaxRemaps) {
            qCWarning(lcWindowManager) << "the window manager does not show the main window; giving up";
            return;
        }
        window->setProperty(kRemapsProperty, remaps + 1);
        qCWarning(lcWindowManager) << "the main window never reached the screen: showing it again";
        window->hide();
        window->show();
    });
}

void WindowManager::showAndActivate(QWidget* window) {
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    } else if (isLostFromTheScreen(window)) {
        // show() does nothing for a window Qt counts as shown: hidden first, it is mapped afresh.
        qCWarning(lcWindowManager) << "the main window is not on the screen although shown: mapping it again";
        window->hide();
    }
    window->show();
    window->raise();
    window->activateWindow();
    // The window comes forward on the user's request (the tray, the recording key, a second launch)
    // while another program has the focus, and window managers keep a background program's window
    // behind the focused one. Asked as a pager asks, they bring it to the front. Once the window is
    // mapped, on the next turn of the event loop.
    QTimer::singleShot(0, window, [window] {
        if (window->isVisible() && !window->isActiveWindow()) {
            RunningApplication self;
            self.window = static_cast<quint64>(window->winId());
            ApplicationWorkspace::shared().activate(self);
        }
    });
}

void WindowManager::placeOnPrimaryScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window->resize(kDefaultSize);
        return;
    }
    window->setGeometry(centredGeometry(kDefaultSize, screen->availableGeometry()));
}

QRect WindowManager::centredGeometry(QSize size, const QRect& available) {
    if (available.isEmpty()) {
        return QRect(available.topLeft(), size);  // a screen reporting no area: keep the size, do not vanish
    }
    // A window taller or wider than the screen would hide its title bar or edges beyond reach.
    const QSize fitted(std::min(size.width(), available.width()), std::min(size.height(), available.height()));
    QRect geometry(QPoint(0, 0), fitted);
    geometry.moveTopLeft(QPoint(available.x() + (available.width() - fitted.width()) / 2,
                                available.y() + (available.height() - fitted.height()) / 2));
    return geometry;
}
