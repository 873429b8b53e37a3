#include "platform/desktop/atspi/AtspiApplicationWorkspace.h"

#include "support/Eventually.h"
#include "support/FakeApplicationWorkspace.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The focused program as the accessibility bus names it, on a desktop whose X11 view does not see it
// (a native Wayland program of GNOME or KDE, which X11 never names): qv-target on the session's bus,
// started as a launcher starts an installed application.

namespace {

class AtspiApplicationWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(applications()));
        QFile file(applications() + QStringLiteral("/org.example.Target.desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Example Target\nExec=example-target\n");
    }

    QString applications() const { return dir.filePath(QStringLiteral("applications")); }

    // qv-target with its line field focused, launched from `desktopFile` (none: started by hand).
    std::unique_ptr<QvTarget> startTarget(const QString& desktopFile) {
        QvTarget::Options options;
        options.environment = QProcessEnvironment::systemEnvironment();
        options.environment.remove(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE_PID"));
        options.environment.remove(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"));
        if (!desktopFile.isEmpty()) {
            options.environment.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), desktopFile);
        }
        auto target = std::make_unique<QvTarget>(options);
        EXPECT_TRUE(target->isRunning());
        EXPECT_TRUE(target->focus(QStringLiteral("line")));
        return target;
    }

    // The workspace's frontmost program once the bus names the target (it joins a moment after its window).
    std::optional<RunningApplication> frontmostOnceKnown(AtspiApplicationWorkspace& workspace, qint64 pid) {
        std::optional<RunningApplication> front;
        EXPECT_TRUE(eventually([&] {
            front = workspace.frontmostApplication();
            return front && front->processIdentifier == pid;
        })) << "the bus never named the program in front";
        return front;
    }

    QTemporaryDir dir;
};

TEST_F(AtspiApplicationWorkspaceTest, AProgramX11DoesNotSeeIsNamedByTheBusAndItsLauncher) {
    auto x11 = std::make_unique<FakeApplicationWorkspace>();
    AtspiApplicationWorkspace workspace(std::move(x11), DesktopEntries({applications()}));
    auto target = startTarget(applications() + QStringLiteral("/org.example.Target.desktop"));
    const std::optional<RunningApplication> front = frontmostOnceKnown(workspace, target->pid());
    ASSERT_TRUE(front.has_value()) << "the bus named no program";
    EXPECT_EQ(front->bundleID, QStringLiteral("org.example.Target"));
    EXPECT_EQ(front->localizedName, QStringLiteral("Example Target"));
    EXPECT_EQ(front->processIdentifier, target->pid());
    EXPECT_TRUE(front->isInstalled);
    EXPECT_EQ(front->window, 0U);
    EXPECT_FALSE(workspace.activate(*front)) << "only the desktop brings a Wayland window forward";
}

// Not installed: the program is known by the name it gives the bus (qv-target names itself by its class).
TEST_F(AtspiApplicationWorkspaceTest, AProgramNoDesktopFileNamesGoesByItsBusName) {
    AtspiApplicationWorkspace workspace(std::make_unique<FakeApplicationWorkspace>(), DesktopEntries({applications()}));
    auto target = startTarget(QString());
    const std::optional<RunningApplication> front = frontmostOnceKnown(workspace, target->pid());
    ASSERT_TRUE(front.has_value()) << "the bus named no program";
    EXPECT_EQ(front->bundleID, QStringLiteral("qv-target"));
    EXPECT_FALSE(front->isInstalled);
}

// X11 names the same program: its answer stands, with the window that keys and activation need.
TEST_F(AtspiApplicationWorkspaceTest, AnX11ProgramKeepsX11sAnswer) {
    auto x11 = std::make_unique<FakeApplicationWorkspace>();
    FakeApplicationWorkspace* view = x11.get();
    AtspiApplicationWorkspace workspace(std::move(x11), DesktopEntries({applications()}));
    auto target = startTarget(applications() + QStringLiteral("/org.example.Target.desktop"));
    view->frontmost = FakeApplicationWorkspace::app(QStringLiteral("qv-target"), QStringLiteral("X11 name"), target->pid());
    const std::optional<RunningApplication> front = frontmostOnceKnown(workspace, target->pid());
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->localizedName, QStringLiteral("X11 name"));
    EXPECT_EQ(front->window, view->frontmost->window);
    EXPECT_TRUE(workspace.activate(*front));
}

}  // namespace
