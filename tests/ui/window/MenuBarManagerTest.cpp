#include "core/AppNotifications.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/x11/ActivationPolicy.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "ui/window/MenuBarManager.h"
#include "ui/window/WindowManager.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Policy = ActivationPolicy::Policy;

class MenuBarManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        m_observer = NotificationCenter::defaultCenter().addObserver(
            AppNotifications::navigateToDestination, nullptr,
            [this](const Notification& notification) { m_posted.push_back(notification); });
        ActivationPolicy::set(Policy::regular);
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(m_observer);
        m_clock.advanceSeconds(1);
        ActivationPolicy::set(Policy::regular);
    }

    // A main window, registered and shown.
    std::unique_ptr<QWidget> mainWindow() {
        auto window = std::make_unique<QWidget>();
        window->resize(300, 200);
        WindowManager::shared().registerMainWindowIfNeeded(window.get());
        window->show();
        return window;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    FakeClock m_clock;
    NotificationCenter::ObserverId m_observer = 0;
    std::vector<Notification> m_posted;
};

TEST_F(MenuBarManagerTest, ShowsTheWindowAtOnceAndPostsTheDestinationOneHundredMillisecondsLater) {
    const auto window = mainWindow();
    window->hide();
    m_defaults->setBool(MenuBarManager::menuBarOnlyKey, true);
    MenuBarManager manager(*m_defaults, m_clock);
    EXPECT_EQ(ActivationPolicy::current(), Policy::accessory);

    manager.openMainWindowAndNavigate(QStringLiteral("AI Models"));

    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ActivationPolicy::current(), Policy::regular) << "the window shows in the taskbar while open";
    EXPECT_TRUE(manager.isMenuBarOnly()) << "the user's choice stays";
    EXPECT_TRUE(m_posted.empty());
    m_clock.advance(std::chrono::milliseconds(99));
    EXPECT_TRUE(m_posted.empty()) << "posted before the window had its 100 ms";
    m_clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(m_posted.size(), 1u);
    EXPECT_EQ(AppNotifications::destination(m_posted[0]), QStringLiteral("AI Models"));

    // Each request posts its own destination.
    manager.openMainWindowAndNavigate(QStringLiteral("history"));
    m_clock.advance(std::chrono::milliseconds(50));
    manager.openMainWindowAndNavigate(QStringLiteral("models"));
    m_clock.advanceSeconds(5);
    ASSERT_EQ(m_posted.size(), 3u);
    EXPECT_EQ(AppNotifications::destination(m_posted[1]), QStringLiteral("history"));
    EXPECT_EQ(AppNotifications::destination(m_posted[2]), QStringLiteral("models"));
}

TEST_F(MenuBarManagerTest, WithoutAMainWindowNothingIsPosted) {
    LogCapture log;
    MenuBarManager manager(*m_defaults, m_clock);
    manager.openMainWindowAndNavigate(QStringLiteral("History"));
    m_clock.advanceSeconds(1);
    EXPECT_TRUE(m_posted.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("Unable to show main window for navigation")));
    EXPECT_EQ(ActivationPolicy::current(), Policy::regular);
}

TEST_F(MenuBarManagerTest, EveryWriteStoresAndAppliesTheMode) {
    struct Case {
        const char* name;
        QVariant stored;
        bool expected;
    };
    const Case cases[] = {
        {"absent", QVariant(), false},
        {"true", QVariant(true), true},
        {"false", QVariant(false), false},
        {"a text is the wrong type", QVariant(QStringLiteral("true")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_defaults->set(MenuBarManager::menuBarOnlyKey, c.stored);
        const MenuBarManager manager(*m_defaults, m_clock);
        EXPECT_EQ(manager.isMenuBarOnly(), c.expected);
        EXPECT_EQ(ActivationPolicy::current(), c.expected ? Policy::accessory : Policy::regular);
    }

    m_defaults->remove(MenuBarManager::menuBarOnlyKey);
    const auto window = mainWindow();
    MenuBarManager manager(*m_defaults, m_clock);
    EXPECT_FALSE(m_defaults->object(MenuBarManager::menuBarOnlyKey).isValid()) << "nothing written at start";
    int changes = 0;
    QObject::connect(&manager, &MenuBarManager::isMenuBarOnlyChanged, [&] { ++changes; });

    manager.setMenuBarOnly(true);
    EXPECT_TRUE(m_defaults->boolValue(MenuBarManager::menuBarOnlyKey));
    EXPECT_EQ(ActivationPolicy::current(), Policy::accessory);
    EXPECT_TRUE(window->isVisible()) << "the open window stays open";

    // Turning the mode off brings the window forward, each time it is written.
    for (int time = 0; time < 2; ++time) {
        window->hide();
        manager.setMenuBarOnly(false);
        EXPECT_FALSE(m_defaults->boolValue(MenuBarManager::menuBarOnlyKey, true));
        EXPECT_EQ(ActivationPolicy::current(), Policy::regular);
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(changes, 2);

    // A write made elsewhere takes effect too.
    m_defaults->setBool(MenuBarManager::menuBarOnlyKey, true);
    EXPECT_TRUE(manager.isMenuBarOnly());
    EXPECT_EQ(ActivationPolicy::current(), Policy::accessory);
}

TEST_F(MenuBarManagerTest, TheTaskbarEntryGoesOneTenthOfASecondAfterTheLastWindowCloses) {
    const auto window = mainWindow();
    QWidget other;
    other.show();
    m_defaults->setBool(MenuBarManager::menuBarOnlyKey, true);
    MenuBarManager manager(*m_defaults, m_clock);
    manager.openMainWindowAndNavigate(QStringLiteral("History"));
    ASSERT_EQ(ActivationPolicy::current(), Policy::regular);

    // Another window closes while the main window is open: the entry stays.
    other.close();
    m_clock.advanceSeconds(1);
    EXPECT_EQ(ActivationPolicy::current(), Policy::regular);

    window->close();
    m_clock.advance(std::chrono::milliseconds(99));
    EXPECT_EQ(ActivationPolicy::current(), Policy::regular);
    m_clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(ActivationPolicy::current(), Policy::accessory);
}

TEST_F(MenuBarManagerTest, WithTheModeOffClosingWindowsChangesNothing) {
    const auto window = mainWindow();
    MenuBarManager manager(*m_defaults, m_clock);
    window->close();
    m_clock.advanceSeconds(1);
    EXPECT_EQ(ActivationPolicy::current(), Policy::regular);
}

}  // namespace
