#include "app/AppNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/FakeClock.h"
#include "ui/main/MenuBarManager.h"
#include "ui/main/WindowManager.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class MenuBarManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        m_observer = NotificationCenter::defaultCenter().addObserver(
            AppNotifications::navigateToDestination, nullptr,
            [this](const Notification& notification) { m_posted.push_back(notification); });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(m_observer);
        WindowManager::shared().registerMainWindow(nullptr);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    FakeClock m_clock;
    NotificationCenter::ObserverId m_observer = 0;
    std::vector<Notification> m_posted;
};

TEST_F(MenuBarManagerTest, ShowsTheWindowAtOnceAndPostsTheDestinationOneHundredMillisecondsLater) {
    QWidget window;
    WindowManager::shared().registerMainWindow(&window);
    MenuBarManager manager(*m_defaults, m_clock);

    manager.openMainWindowAndNavigate(QStringLiteral("AI Models"));

    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(m_posted.empty());
    m_clock.advance(std::chrono::milliseconds(99));
    EXPECT_TRUE(m_posted.empty()) << "posted before the window had its 100 ms";
    m_clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(m_posted.size(), 1u);
    EXPECT_EQ(m_posted[0].userInfo.value(QStringLiteral("destination")), QVariant(QStringLiteral("AI Models")));
    EXPECT_EQ(AppNotifications::destination(m_posted[0]), QStringLiteral("AI Models"));

    m_clock.advanceSeconds(5);
    EXPECT_EQ(m_posted.size(), 1u);
}

TEST_F(MenuBarManagerTest, EachRequestPostsItsOwnDestination) {
    MenuBarManager manager(*m_defaults, m_clock);

    manager.openMainWindowAndNavigate(QStringLiteral("history"));
    m_clock.advance(std::chrono::milliseconds(50));
    manager.openMainWindowAndNavigate(QStringLiteral("models"));
    m_clock.advance(std::chrono::milliseconds(100));

    ASSERT_EQ(m_posted.size(), 2u);
    EXPECT_EQ(AppNotifications::destination(m_posted[0]), QStringLiteral("history"));
    EXPECT_EQ(AppNotifications::destination(m_posted[1]), QStringLiteral("models"));
}

TEST_F(MenuBarManagerTest, ReadsTrayOnlyFromTheUserDefaultsAndFollowsIt) {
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
        m_defaults->set(QStringLiteral("IsMenuBarOnly"), c.stored);
        EXPECT_EQ(MenuBarManager(*m_defaults, m_clock).isMenuBarOnly(), c.expected) << c.name;
    }

    m_defaults->remove(QStringLiteral("IsMenuBarOnly"));
    MenuBarManager manager(*m_defaults, m_clock);
    int changes = 0;
    QObject::connect(&manager, &MenuBarManager::isMenuBarOnlyChanged, [&] { ++changes; });

    manager.setMenuBarOnly(true);
    EXPECT_TRUE(manager.isMenuBarOnly());
    EXPECT_TRUE(m_defaults->boolValue(QStringLiteral("IsMenuBarOnly")));
    m_defaults->setBool(QStringLiteral("IsMenuBarOnly"), false);
    EXPECT_FALSE(manager.isMenuBarOnly()) << "a change written elsewhere is seen too";
    EXPECT_EQ(changes, 2);
}

}  // namespace
