/*
 * Starts qv-target windows with chosen properties, focuses them and compares what
 * X11ApplicationWorkspace reports about the frontmost program with a table of expected ids, names
 * and icons. A table row may write a desktop file that lives for that row's pass through the loop,
 * so the lookup runs against real files. A second test moves the front between two windows on a
 * private server, and the last one uses a display that cannot be opened.
 */
#include "platform/desktop/x11/X11ApplicationWorkspace.h"

#include "support/Eventually.h"
#include "support/PrivateXServer.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Which program the user works in, told by the session's X server and the desktop files, with qv-target
// as that program; and bringing a window forward with a window manager (openbox) and without one.

namespace {

// A desktop file in the user's applications folder for the length of a test.
class DesktopFile {
public:
    // The id becomes the file name: org.example.Gtk is written as
    // applications/org.example.Gtk.desktop under the user's data folder. A file of that name is
    // overwritten here and removed by the destructor, so a test must choose an id that no real
    // program uses.
    DesktopFile(const QString& id, const QString& body) {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
        QDir().mkpath(folder);
        m_path = folder + QLatin1Char('/') + id + QStringLiteral(".desktop");
        QFile file(m_path);
        file.open(QIODevice::WriteOnly);
        file.write(body.toUtf8());
    }
    ~DesktopFile() { QFile::remove(m_path); }

private:
    QString m_path;
};

QString iconFile() {
    // The image is written on the first call only; the static keeps the path for later ones.
    static const QString path = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("quelvox-workspace-test-icon.png"));
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(file);
        return file;
    }();
    return path;
}

struct WorkspaceCase {
    const char* name;
    QString windowClass;
    QString announced;    // _KDE_NET_WM_DESKTOP_FILE
    QString gtkId;        // _GTK_APPLICATION_ID
    QString desktopId;    // a desktop file written for the case
    QString desktopBody;  // after "[Desktop Entry]\nType=Application\n"
    QString iconColour;
    QString bundleID;
    QString localizedName;
    bool installed;
    bool hasIcon;
};

TEST(X11ApplicationWorkspaceTest, TellsTheFocusedProgramByItsDesktopFileOrWindowClass) {
    // The expected id is that of the desktop file, else the one the window declares, else the
    // window class; the name is the file's Name, else the class. The row declared but not
    // installed tells the two apart: the id stays org.example.Missing while the name falls back to
    // qv-lonely. In the StartupWMClass row, QvNamedProbe and qv-named-probe differ in more than
    // case, so comparing ids alone would not find the file.
    const WorkspaceCase cases[] = {
        {"no desktop file: the window class",
         QStringLiteral("qv-plain"),
         {},
         {},
         {},
         {},
         {},
         QStringLiteral("qv-plain"),
         QStringLiteral("qv-plain"),
         false,
         false},
        {"the window's own icon",
         QStringLiteral("qv-iconic"),
         {},
         {},
         {},
         {},
         QStringLiteral("blue"),
         QStringLiteral("qv-iconic"),
         QStringLiteral("qv-iconic"),
         false,
         true},
        {"StartupWMClass",
         QStringLiteral("QvNamedProbe"),
         {},
         {},
         QStringLiteral("qv-named-probe"),
         QStringLiteral("Name=Named Probe\nIcon=%1\nStartupWMClass=QvNamedProbe\nExec=/opt/x/bin/np\n").arg(iconFile()),
         {},
         QStringLiteral("qv-named-probe"),
         QStringLiteral("Named Probe"),
         true,
         true},
        {"an id equal to the class",
         QStringLiteral("qv-by-id"),
         {},
         {},
         QStringLiteral("qv-by-id"),
         QStringLiteral("Name=By Id\nExec=qv-by-id %U\n"),
         {},
         QStringLiteral("qv-by-id"),
         QStringLiteral("By Id"),
         true,
         false},
        {"a declared desktop file",
         QStringLiteral("qv-anything"),
         QStringLiteral("org.example.Declared"),
         {},
         QStringLiteral("org.example.Declared"),
         QStringLiteral("Name=Declared\nName[en_US]=Declared (US)\n"),
         {},
         QStringLiteral("org.example.Declared"),
         QStringLiteral("Declared"),
         true,
         false},
        {"a GTK application id",
         QStringLiteral("qv-gtk"),
         {},
         QStringLiteral("org.example.Gtk"),
         QStringLiteral("org.example.Gtk"),
         QStringLiteral("Name=Gtk App\n"),
         {},
         QStringLiteral("org.example.Gtk"),
         QStringLiteral("Gtk App"),
         true,
         false},
        {"declared but not installed",
         QStringLiteral("qv-lonely"),
         QStringLiteral("org.example.Missing"),
         {},
         {},
         {},
         {},
         QStringLiteral("org.example.Missing"),
         QStringLiteral("qv-lonely"),
         false,
         false},
    };
    for (const WorkspaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the target and so destroyed after it: the file is there before the
        // window appears, and is gone when the next row starts.
        std::unique_ptr<DesktopFile> desktop;
        if (!c.desktopId.isEmpty()) {
            desktop = std::make_unique<DesktopFile>(
                c.desktopId, QStringLiteral("[Desktop Entry]\nType=Application\n") + c.desktopBody);
        }
        QvTarget::Options options;
        options.windowClass = c.windowClass;
        options.desktopFile = c.announced;
        options.gtkApplicationId = c.gtkId;
        options.iconColour = c.iconColour;
        QvTarget target(options);
        ASSERT_TRUE(target.isRunning());
        ASSERT_TRUE(target.focus(QStringLiteral("line")));

        // Made anew for each row, once the file is written and the window has focus, so nothing
        // the object remembers from an earlier row can answer for this one.
        X11ApplicationWorkspace workspace;
        const std::optional<RunningApplication> app = workspace.frontmostApplication();
        ASSERT_TRUE(app.has_value());
        EXPECT_EQ(app->bundleID, c.bundleID);
        EXPECT_EQ(app->localizedName, c.localizedName);
        EXPECT_EQ(app->isInstalled, c.installed);
        EXPECT_EQ(!app->icon.isNull(), c.hasIcon);
        EXPECT_EQ(app->processIdentifier, target.pid());
        EXPECT_EQ(app->window, target.window());
        // Asks by id alone, without a window. A row that writes no desktop file expects nothing to
        // be found, even where the id above was reported for the running program.
        EXPECT_EQ(workspace.installedApplication(c.bundleID).has_value(), c.installed);
    }
}

TEST(X11ApplicationWorkspaceTest, BringsAWindowForwardWithAndWithoutAWindowManager) {
    // Without a window manager nobody acts on an activation request or keeps the root window's
    // active-window property, so activate() and frontmostApplication() both have to manage without
    // that help.
    for (const bool withWindowManager : {true, false}) {
        SCOPED_TRACE(withWindowManager ? "openbox" : "no window manager");
        PrivateXServer server(withWindowManager);
        ASSERT_TRUE(server.isRunning());
        QvTarget::Options options;
        options.display = server.display();
        options.windowClass = QStringLiteral("qv-first");
        QvTarget first(options);
        options.windowClass = QStringLiteral("qv-second");
        QvTarget second(options);
        ASSERT_TRUE(first.isRunning() && second.isRunning());

        X11ApplicationWorkspace workspace(server.display());
        // The second window opens last, so the first must be brought from behind, then the second,
        // then the first again. A window that is in front merely because it is the newest cannot
        // pass all three steps.
        for (QvTarget* target : {&first, &second, &first}) {
            RunningApplication application;
            // Only the window is filled in: activate() must not need a process id or a bundle id.
            application.window = target->window();
            ASSERT_TRUE(workspace.activate(application));
            // Polled, because a window manager acts in its own process and the change may come
            // after activate() has returned.
            EXPECT_TRUE(eventually([&] {
                const auto front = workspace.frontmostApplication();
                return front && front->window == target->window() && front->processIdentifier == target->pid();
            }));
        }
    }
}

TEST(X11ApplicationWorkspaceTest, WithoutAServerThereIsNoFrontmostApplication) {
    X11ApplicationWorkspace workspace("no-such-host:99");
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    // An empty application on a missing connection must be refused with false, not crash.
    EXPECT_FALSE(workspace.activate(RunningApplication{}));
}

}  // namespace
