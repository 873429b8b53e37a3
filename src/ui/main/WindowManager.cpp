#include "ui/main/WindowManager.h"

#include "platform/Logging.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcWindowManager, "WindowManager")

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

void WindowManager::configureWindow(QWidget* window) {
    if (window == nullptr) {
        qCWarning(lcWindowManager) << "no window to configure";
        return;
    }
    if (m_mainWindow && m_mainWindow != window) {
        qCInfo(lcWindowManager) << "closing a second main window";
        m_mainWindow->close();
    }
    placeOnPrimaryScreen(window);
    registerMainWindow(window);
    showAndActivate(window);
}

void WindowManager::registerMainWindow(QWidget* window) {
    m_mainWindow = window;
}

bool WindowManager::showMainWindow() {
    if (!m_mainWindow) {
        qCWarning(lcWindowManager) << "asked to show the main window before there is one";
        return false;
    }
    showAndActivate(m_mainWindow);
    return true;
}

void WindowManager::showAndActivate(QWidget* window) {
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->show();
    window->raise();
    window->activateWindow();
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
