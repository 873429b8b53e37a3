#include "platform/desktop/x11/X11WindowState.h"
#include "support/ProcessWaits.h"
#include "ui/UiTestHelpers.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A display of the test's own with a real window manager on it, so that the manager's side of the
// state change runs without disturbing the session's shared display.
class PrivateDesktop {
public:
    PrivateDesktop() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString displayFile = m_dir.filePath(QStringLiteral("display"));
        // Xvfb writes the display number it chose to the descriptor once it accepts connections.
        m_server.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec \"%1\" -displayfd 3 -screen 0 800x600x24 -nolisten tcp "
                                                  "3>\"%2\"")
                                       .arg(xvfb, displayFile)});
        const bool told = waitUntil(
            [&] {
                QFile file(displayFile);
                return file.open(QIODevice::ReadOnly) && !file.readAll().trimmed().isEmpty();
            },
            10000);
        if (!told) {
            return;  // no display: isUp() says so
        }
        QFile file(displayFile);
        if (file.open(QIODevice::ReadOnly)) {
            m_display = QStringLiteral(":") + QString::fromLatin1(file.readAll().trimmed());
        }
    }
    ~PrivateDesktop() {
        stopWindowManager();
        if (m_connection != nullptr) {
            xcb_disconnect(m_connection);
        }
        killAndWait(m_server);
    }

    bool isUp() const { return m_display.size() > 1; }

    xcb_connection_t* connection() {
        if (m_connection == nullptr) {
            m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        }
        return m_connection;
    }
    std::uint32_t root() {
        connection();
        return m_root;
    }

    bool startWindowManager() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        m_manager.setProcessEnvironment(environment);
        m_manager.start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {QStringLiteral("--sm-disable")});
        return waitUntil([&] { return X11WindowState::windowManagerRuns(connection(), root()); }, 10000);
    }

    // The manager announces itself before it takes over the mapping of windows: a window mapped in
    // between stays unmanaged. Waits until a probe window gets managed (re-mapping it while not).
    bool waitUntilManaging() {
        xcb_connection_t* c = connection();
        const std::uint32_t probe = mapWindow();
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (waitUntil([&] { return isManaged(probe); }, 250)) {
                return true;
            }
            xcb_unmap_window(c, probe);
            xcb_map_window(c, probe);
            xcb_flush(c);
        }
        return false;
    }

    // Managed: the manager has finished taking the window on and says so in its ICCCM WM_STATE.
    bool isManaged(std::uint32_t window) {
        xcb_connection_t* c = connection();
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> wmState(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 8, "WM_STATE"), nullptr), &std::free);
        if (!wmState) {
            return false;
        }
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> state(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState->atom, XCB_ATOM_ANY, 0, 2), nullptr),
            &std::free);
        return state && xcb_get_property_value_length(state.get()) > 0;
    }

    void stopWindowManager() {
        if (m_manager.state() != QProcess::NotRunning) {
            m_manager.terminate();
            expectFinished(m_manager, 5000);
        }
    }

    // A plain top-level window, mapped.
    std::uint32_t mapWindow() {
        xcb_connection_t* c = connection();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(c, window);
        xcb_flush(c);
        return window;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_manager;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
};

TEST(X11WindowState, UnderAWindowManagerTheStateChangesThroughTheManager) {
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.isUp()) << "Xvfb did not start";
    ASSERT_TRUE(desktop.startWindowManager()) << "openbox did not start";
    ASSERT_TRUE(desktop.waitUntilManaging()) << "openbox never took a window";
    xcb_connection_t* c = desktop.connection();
    const std::uint32_t window = desktop.mapWindow();
    ASSERT_TRUE(waitUntil([&] { return desktop.isManaged(window); }, 5000));

    ASSERT_TRUE(X11WindowState::setSkipTaskbar(c, desktop.root(), window, true));
    EXPECT_TRUE(waitUntil([&] { return X11WindowState::skipsTaskbar(c, window); }, 5000));
    ASSERT_TRUE(X11WindowState::setSkipTaskbar(c, desktop.root(), window, false));
    EXPECT_TRUE(waitUntil([&] { return !X11WindowState::skipsTaskbar(c, window); }, 5000));
}

TEST(X11WindowState, WithoutAWindowManagerThePropertyIsWrittenAndAStaleCheckIsNoManager) {
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.isUp()) << "Xvfb did not start";
    xcb_connection_t* c = desktop.connection();
    EXPECT_FALSE(X11WindowState::windowManagerRuns(c, desktop.root()));

    // A manager that ran and quit leaves its check window id behind: still no manager.
    ASSERT_TRUE(desktop.startWindowManager());
    desktop.stopWindowManager();
    EXPECT_TRUE(waitUntil([&] { return !X11WindowState::windowManagerRuns(c, desktop.root()); }, 5000));

    const std::uint32_t window = desktop.mapWindow();
    ASSERT_TRUE(X11WindowState::setSkipTaskbar(c, desktop.root(), window, true));
    EXPECT_TRUE(X11WindowState::skipsTaskbar(c, window));
    ASSERT_TRUE(X11WindowState::setSkipTaskbar(c, desktop.root(), window, false));
    EXPECT_FALSE(X11WindowState::skipsTaskbar(c, window));
    // A window that does not exist is reported, not ignored.
    EXPECT_FALSE(X11WindowState::setSkipTaskbar(c, desktop.root(), 0x7fffff, true));
}

}  // namespace
