#include "platform/desktop/sway/SwayApplicationWorkspace.h"

#include "platform/desktop/x11/X11ApplicationWorkspace.h"
#include "support/Eventually.h"
#include "support/QvTarget.h"
#include "support/WaylandSession.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The program in front on a headless sway of an ordinary user, with qv-target as a native Wayland
// program and as an X11 program on sway's XWayland. X11 cannot tell which Wayland program has the focus;
// sway can.

namespace {

using namespace std::chrono_literals;

class SwayApplicationWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.isReady()) << session.problem().toStdString(); }

    std::unique_ptr<SwayApplicationWorkspace> workspace(const QString& desktopFolder = {}) {
        const QProcessEnvironment environment = session.environment();
        return std::make_unique<SwayApplicationWorkspace>(
            std::make_unique<X11ApplicationWorkspace>(environment.value(QStringLiteral("DISPLAY")).toUtf8(),
                                                      DesktopEntries({desktopFolder})),
            SwayIpc(environment.value(QStringLiteral("SWAYSOCK"))), DesktopEntries({desktopFolder}));
    }

    std::unique_ptr<QvTarget> waylandTarget(const QString& desktopFile = {}) {
        QvTarget::Options options;
        options.desktopFile = desktopFile;
        auto target = std::make_unique<QvTarget>(session.waylandTarget(options));
        EXPECT_TRUE(session.focusTarget(*target)) << "qv-target did not start on Wayland or got no focus";
        return target;
    }

    // qv-target on sway's XWayland, as the session's user, focused through sway.
    std::unique_ptr<QvTarget> x11Target() {
        QvTarget::Options options = session.waylandTarget();
        options.platform = QStringLiteral("xcb");
        options.display = session.environment().value(QStringLiteral("DISPLAY")).toUtf8();
        auto target = std::make_unique<QvTarget>(options);
        EXPECT_TRUE(session.focusTarget(*target)) << "qv-target did not start on XWayland or got no focus";
        return target;
    }

    static void writeDesktopFile(const QString& folder, const QString& id, const QString& lines) {
        QFile file(folder + QLatin1Char('/') + id + QStringLiteral(".desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=/usr/bin/true\n" + lines.toUtf8());
    }

    WaylandSession session{{}};
};

// How the Wayland program in front is named: by the desktop file its app id names, by one that declares
// the app id as its StartupWMClass, or by the app id itself.
TEST_F(SwayApplicationWorkspaceTest, TheWaylandProgramInFrontIsNamedByItsDesktopFile) {
    const struct {
        const char* name;
        QString appId;  // as the program sets it (empty: Qt's own, the executable's name)
        QString desktopId;
        QString desktopLines;
        QString bundleID;
        QString localizedName;
        bool installed;
    } cases[] = {
        {"its own desktop file", QStringLiteral("org.example.Notes"), QStringLiteral("org.example.Notes"),
         QStringLiteral("Name=Notes\n"), QStringLiteral("org.example.Notes"), QStringLiteral("Notes"), true},
        {"a desktop file that declares it", QString(), QStringLiteral("org.example.Target"),
         QStringLiteral("Name=Target\nStartupWMClass=qv-target\n"), QStringLiteral("org.example.Target"),
         QStringLiteral("Target"), true},
        {"no desktop file", QString(), QString(), QString(), QStringLiteral("qv-target"), QStringLiteral("qv-target"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir applications;
        if (!c.desktopId.isEmpty()) {
            writeDesktopFile(applications.path(), c.desktopId, c.desktopLines);
        }
        auto target = waylandTarget(c.appId);
        ASSERT_TRUE(target->isRunning());
        const auto front = workspace(applications.path())->frontmostApplication();
        ASSERT_TRUE(front.has_value());
        EXPECT_EQ(front->processIdentifier, target->pid());
        EXPECT_EQ(front->window, 0U) << "a Wayland program has no X window";
        EXPECT_NE(front->compositorWindow, 0U);
        EXPECT_EQ(front->bundleID, c.bundleID);
        EXPECT_EQ(front->localizedName, c.localizedName);
        EXPECT_EQ(front->isInstalled, c.installed);
    }
}

// X11 knows nothing of a Wayland program in front; sway's answer follows the focus both ways, and brings
// either program back.
TEST_F(SwayApplicationWorkspaceTest, TheFocusMovesBetweenAnX11AndAWaylandProgram) {
    auto x11 = x11Target();
    ASSERT_TRUE(x11->isRunning());
    auto sway = workspace();
    const auto x11Front = sway->frontmostApplication();
    ASSERT_TRUE(x11Front.has_value());
    EXPECT_EQ(x11Front->processIdentifier, x11->pid());
    EXPECT_EQ(x11Front->window, x11->window());
    EXPECT_EQ(x11Front->bundleID, QStringLiteral("qv-target"));

    auto wayland = waylandTarget();
    ASSERT_TRUE(wayland->isRunning());
    X11ApplicationWorkspace x11Only(session.environment().value(QStringLiteral("DISPLAY")).toUtf8());
    const auto x11Guess = x11Only.frontmostApplication();
    EXPECT_TRUE(!x11Guess || x11Guess->processIdentifier != wayland->pid()) << "X11 cannot know a Wayland program";
    const auto waylandFront = sway->frontmostApplication();
    ASSERT_TRUE(waylandFront.has_value());
    EXPECT_EQ(waylandFront->processIdentifier, wayland->pid());

    // Brought forward again, each through its own route, as the dictation does before it types.
    ASSERT_TRUE(sway->activate(*x11Front));
    EXPECT_TRUE(eventually(
        [&] {
            const auto front = sway->frontmostApplication();
            return front && front->processIdentifier == x11->pid();
        },
        5s));
    ASSERT_TRUE(sway->activate(*waylandFront));
    EXPECT_TRUE(eventually(
        [&] {
            const auto front = sway->frontmostApplication();
            return front && front->processIdentifier == wayland->pid();
        },
        5s));

    // A window that has gone cannot be brought forward.
    const auto gone = *waylandFront;
    wayland.reset();
    EXPECT_FALSE(sway->activate(gone));
}

// Nothing focused: an empty workspace in front, and sway says that nobody has the keyboard.
TEST_F(SwayApplicationWorkspaceTest, AnEmptyWorkspaceHasNoProgramInFront) {
    session.swaymsg({QStringLiteral("workspace 2")});
    EXPECT_FALSE(workspace()->frontmostApplication().has_value());
    EXPECT_EQ(workspace()->keyboardFocus().holder, ApplicationWorkspace::KeyboardFocus::Holder::nobody);
}

}  // namespace
