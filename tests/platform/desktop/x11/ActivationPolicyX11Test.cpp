/*
 * Checks on a live X server that switching the process between the accessory and regular policies
 * sets and clears the skip-taskbar and skip-pager states of its windows. The state is read back
 * through an xprop child process, so the test compares the property held by the server and not
 * Qt's own idea of the window.
 */
#include "platform/desktop/x11/ActivationPolicy.h"
#include "support/ProcessWaits.h"
#include "ui/UiTestHelpers.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The window's _NET_WM_STATE as xprop prints it.
QString windowState(const QWidget& window) {
    QProcess xprop;
    xprop.start(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_STATE")});
    expectFinished(xprop, 5000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// Both states must be set: a window with just one of them, or an xprop that printed nothing,
// counts as not skipping.
bool skipsTaskbar(const QWidget& window) {
    const QString state = windowState(window);
    return state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")) &&
           state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"));
}

class ActivationPolicyX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run inside scripts/test-session";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty());
    }
    // Runs also when an ASSERT has left the test early, so a test that stopped in accessory mode
    // does not pass that process-wide policy on to the next.
    void TearDown() override { ActivationPolicy::set(ActivationPolicy::Policy::regular); }
};

TEST_F(ActivationPolicyX11Test, TrayOnlyTakesOrdinaryWindowsOutOfTheTaskbarAndBack) {
    QWidget shown;
    shown.resize(200, 100);
    shown.show();
    // Exposed means that the native window exists and has been put on screen; the baseline below
    // is taken only then.
    ASSERT_TRUE(waitUntil([&] { return shown.windowHandle() != nullptr && shown.windowHandle()->isExposed(); }));
    EXPECT_FALSE(skipsTaskbar(shown));

    // A window already on screen changes at once.
    ActivationPolicy::set(ActivationPolicy::Policy::accessory);
    EXPECT_TRUE(skipsTaskbar(shown)) << windowState(shown).toStdString();

    // A window shown later carries the state from its first showing.
    QWidget later;
    later.resize(200, 100);
    later.show();
    ASSERT_TRUE(waitUntil([&] { return later.windowHandle() != nullptr && later.windowHandle()->isExposed(); }));
    EXPECT_TRUE(skipsTaskbar(later)) << windowState(later).toStdString();

    // A popup is not an ordinary window: left alone.
    QWidget popup(nullptr, Qt::Popup);
    popup.resize(50, 50);
    popup.show();
    ASSERT_TRUE(waitUntil([&] { return popup.windowHandle() != nullptr && popup.windowHandle()->isExposed(); }));
    EXPECT_FALSE(skipsTaskbar(popup));
    popup.hide();

    // Back to regular: both return to the taskbar.
    ActivationPolicy::set(ActivationPolicy::Policy::regular);
    EXPECT_FALSE(skipsTaskbar(shown)) << windowState(shown).toStdString();
    EXPECT_FALSE(skipsTaskbar(later)) << windowState(later).toStdString();
}

}  // namespace
