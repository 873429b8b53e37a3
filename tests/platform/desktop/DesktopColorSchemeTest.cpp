#include "platform/desktop/ColorSchemePortal.h"
#include "platform/desktop/DesktopColorScheme.h"
#include "platform/desktop/x11/GtkThemeWatcher.h"
#include "support/Eventually.h"
#include "support/FakePortalBackend.h"
#include "support/PortalSession.h"
#include "support/PrivateXServer.h"
#include "support/XSettingsDaemon.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Whether the desktop is light or dark, read the way a desktop says it: the real xdg-desktop-portal with a
// desktop back-end whose scheme the test switches, an X11 settings daemon the test plays on a display of
// its own, $GTK_THEME and GTK's settings file; each followed as it changes, the portal's word first.

namespace {

using Scheme = DesktopColorScheme::Scheme;

// The settings daemon's theme on `display`, as the session's back-end follows it.
auto daemonThemeOn(const QByteArray& display) {
    return [display](QObject* owner, std::function<void()> changed) -> std::function<std::optional<QString>()> {
        auto* watcher = new GtkThemeWatcher(display, owner);
        QObject::connect(watcher, &GtkThemeWatcher::themeNameChanged, owner, std::move(changed));
        return [watcher = QPointer<GtkThemeWatcher>(watcher)] { return watcher ? watcher->themeName() : std::nullopt; };
    };
}

std::string themed(const std::string& name) {
    return SettingsProperty(false).integer("Gtk/EnableAnimations", 1).string("Net/ThemeName", name).bytes();
}

TEST(DesktopColorSchemeTest, AThemeIsDarkWhenOneOfItsWordsIsDark) {
    const struct {
        const char* name;
        std::optional<Scheme> scheme;
    } cases[] = {
        {"Adwaita", Scheme::light},
        {"Adwaita-dark", Scheme::dark},
        {"Adwaita:dark", Scheme::dark},
        {"Arc-Dark", Scheme::dark},
        {"Mint-Y-Dark-Aqua", Scheme::dark},
        {"Breeze", Scheme::light},
        {"Darkness", Scheme::light},
        {"HighContrast", Scheme::light},
        {"Yaru_dark", Scheme::dark},
        {"", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopColorScheme::schemeOfThemeName(QString::fromUtf8(c.name)), c.scheme) << c.name;
    }
}

TEST(DesktopColorSchemeTest, FollowsThePortalsColorSchemeAsTheDesktopSwitches) {
    PortalSession session;
    ASSERT_TRUE(session.isReady()) << session.problem().toStdString();
    session.backend().colorScheme = 1;  // dark
    ColorSchemePortal portal(session.clientBus());
    DesktopColorScheme desktop({.portal = &portal});
    QSignalSpy settled(&desktop, &DesktopColorScheme::settled);
    ASSERT_TRUE(eventually([&] { return desktop.isSettled(); }));
    EXPECT_EQ(desktop.scheme(), Scheme::dark);
    EXPECT_EQ(desktop.source(), QStringLiteral("portal"));

    QSignalSpy changed(&desktop, &DesktopColorScheme::schemeChanged);
    session.backend().changeColorScheme(2);  // light
    ASSERT_TRUE(eventually([&] { return desktop.scheme() == Scheme::light; }));
    EXPECT_EQ(changed.count(), 1);
    session.backend().changeColorScheme(1);
    ASSERT_TRUE(eventually([&] { return desktop.scheme() == Scheme::dark; }));
    // No preference, and nothing else says anything: light, as GTK and Qt draw a desktop that says nothing.
    session.backend().changeColorScheme(0);
    ASSERT_TRUE(eventually([&] { return desktop.scheme() == Scheme::light; }));
    EXPECT_EQ(desktop.source(), QStringLiteral("nothing"));
    EXPECT_EQ(changed.count(), 3);
}

TEST(DesktopColorSchemeTest, WithoutAPreferenceFromThePortalTheSettingsDaemonsThemeDecidesAsItChanges) {
    PrivateXServer server(false);
    ASSERT_TRUE(server.isRunning());
    SettingsDaemon daemon(server.display());
    ASSERT_TRUE(daemon.isConnected());
    daemon.publish(themed("Greybird-dark"));
    QTemporaryDir dir;
    DesktopColorScheme desktop({.watchGtkThemeName = daemonThemeOn(server.display()),
                                .gtkSettingsFile = dir.filePath(QStringLiteral("settings.ini"))});
    EXPECT_EQ(desktop.scheme(), Scheme::dark);
    EXPECT_EQ(desktop.source(), QStringLiteral("XSETTINGS"));

    QSignalSpy changed(&desktop, &DesktopColorScheme::schemeChanged);
    daemon.change(themed("Greybird"));  // the user picks a light theme in the desktop's settings
    ASSERT_TRUE(eventually([&] { return desktop.scheme() == Scheme::light; }));
    daemon.change(themed("Adwaita-dark"));
    ASSERT_TRUE(eventually([&] { return desktop.scheme() == Scheme::dark; }));
    EXPECT_EQ(changed.count(), 2);
}

TEST(DesktopColorSchemeTest, ADaemonThatStartsLaterIsFollowedAndGtksOwnSettingsStandInWhileThereIsNone) {
    PrivateXServer server(false);
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("settings.ini"));
    QFile file(settingsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Settings]\ngtk-theme-name=Adwaita\ngtk-application-prefer-dark-theme=1\n");
    file.close();
    DesktopColorScheme desktop({.watchGtkThemeName = daemonThemeOn(server.display()), .gtkSettingsFile = settingsFile});
    EXPECT_EQ(desktop.scheme(), Scheme::dark);
    EXPECT_EQ(desktop.source(), QStringLiteral("GTK settings"));

    auto daemon = std::make_unique<SettingsDaemon>(server.display());
    daemon->publish(themed("Adwaita"));
    ASSERT_TRUE(eventually([&] { return desktop.scheme() == Scheme::light; }));
    EXPECT_EQ(desktop.source(), QStringLiteral("XSETTINGS"));
    daemon.reset();  // the daemon quits: its window and selection go with it
    ASSERT_TRUE(eventually([&] { return desktop.scheme() == Scheme::dark; }));
    EXPECT_EQ(desktop.source(), QStringLiteral("GTK settings"));
}

TEST(DesktopColorSchemeTest, ThePortalsPreferenceComesFirstThenGtkThemeThenTheDaemon) {
    PortalSession session;
    ASSERT_TRUE(session.isReady()) << session.problem().toStdString();
    PrivateXServer server(false);
    ASSERT_TRUE(server.isRunning());
    SettingsDaemon daemon(server.display());
    daemon.publish(themed("Adwaita-dark"));
    ColorSchemePortal portal(session.clientBus());
    QTemporaryDir dir;
    DesktopColorScheme desktop({.portal = &portal,
                                .watchGtkThemeName = daemonThemeOn(server.display()),
                                .gtkThemeVariable = QStringLiteral("Adwaita:light"),
                                .gtkSettingsFile = dir.filePath(QStringLiteral("settings.ini"))});
    ASSERT_TRUE(eventually([&] { return desktop.isSettled(); }));
    EXPECT_EQ(desktop.scheme(), Scheme::light) << "$GTK_THEME over the daemon";
    EXPECT_EQ(desktop.source(), QStringLiteral("GTK_THEME"));
    session.backend().changeColorScheme(1);
    ASSERT_TRUE(eventually([&] { return desktop.scheme() == Scheme::dark; })) << "the portal over $GTK_THEME";
    EXPECT_EQ(desktop.source(), QStringLiteral("portal"));
}

}  // namespace
