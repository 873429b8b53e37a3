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

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcWindowManager, "WindowManager")

namespace {

const char* const kIdentifierProperty = "quelvoxWindowIdentifier";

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

    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowCloseButtonHint);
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
    if (event->type() == QEvent::WindowActivate) {
        Q_EMIT mainWindowActivated();
    }
    return QObject::eventFilter(watched, event);
}

void WindowManager::showAndActivate(QWidget* window) {
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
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
