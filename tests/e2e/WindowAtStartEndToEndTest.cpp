// The real Quelvox started as an autostart at login starts it: on a fresh desktop whose window manager
// comes up at about the same moment. Its window must appear, managed and on the screen, whichever of the
// two is first; and a window lost from the screen must come back when the user asks for it again. And on
// an X display, each page of the window is opened by a click without a painter's complaint.
#include "app/QuelvoxApp.h"
#include "core/Transcription.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "support/DisplayProgram.h"
#include "support/PrivateXServer.h"
#include "support/QuelvoxProcess.h"
#include "support/X11Windows.h"
#include "support/XTestInput.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The app's window managed by the window manager (in its client list) and on the screen; 0 when it is not
// there within `limit`.
unsigned long managedAndShown(QuelvoxProcess& quelvox, const QByteArray& display, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    do {
        for (const unsigned long window : X11Windows::managedWindows(quelvox.processId(), display.constData())) {
            if (X11Windows::isViewable(window, display.constData())) {
                return window;
            }
        }
        quelvox.pump(50ms);
    } while (!deadline.hasExpired());
    return 0;
}

// A desktop of the test's own (an X server, with no window manager yet) and the home of a user who went
// through the setup guide, so that a start shows the main window.
struct FreshDesktop {
    PrivateXServer server{false};
    QTemporaryDir home;

    bool ready() {
        return server.isRunning() &&
               QuelvoxProcess::writeSettings(home, {{QStringLiteral("hasCompletedOnboarding"), true},
                                                    {QStringLiteral("hasSetInitialDefaults"), true}});
    }
    // The app started on its display.
    QuelvoxProcess::Options options() const {
        QuelvoxProcess::Options options;
        options.environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
        return options;
    }
};

// The window manager of that display.
std::unique_ptr<DisplayProgram> windowManager(const QByteArray& display) {
    return std::make_unique<DisplayProgram>(display, QStringLiteral("openbox"),
                                            QStringList{QStringLiteral("--sm-disable")});
}

TEST(WindowAtStartEndToEndTest, TheWindowAppearsWhenTheWindowManagerComesUpAtTheSameMoment) {
    // When the window manager starts, against the app: a little before, together, a little and a second
    // after (as login starts both).
    for (const std::chrono::milliseconds managerFirstBy : {-300ms, 0ms, 300ms, 1000ms}) {
        SCOPED_TRACE(managerFirstBy.count());
        FreshDesktop desktop;
        ASSERT_TRUE(desktop.ready());
        const QByteArray display = desktop.server.display();
        const QTemporaryDir& home = desktop.home;
        const QuelvoxProcess::Options options = desktop.options();

        std::unique_ptr<DisplayProgram> manager;
        std::unique_ptr<QuelvoxProcess> quelvox;
        if (managerFirstBy >= 0ms) {
            manager = windowManager(display);
            QThread::msleep(static_cast<unsigned long>(managerFirstBy.count()));
            quelvox = std::make_unique<QuelvoxProcess>(home, options);
        } else {
            quelvox = std::make_unique<QuelvoxProcess>(home, options);
            QThread::msleep(static_cast<unsigned long>(-managerFirstBy.count()));
            manager = windowManager(display);
        }
        ASSERT_TRUE(manager->started());

        // Start-up is over once the launch wiring has run; the window is on the screen then, and stays.
        ASSERT_TRUE(quelvox->logged(QStringLiteral("CrashRelaunchGuard installed"))) << quelvox->output().toStdString();
        const unsigned long window = managedAndShown(*quelvox, display, 20s);
        ASSERT_NE(window, 0U) << quelvox->output().toStdString();
        EXPECT_EQ(quelvox->output().count("Main window style"), 1) << "styled once, before it was shown";

        // Lost from the screen (the window manager dropped it), then asked for again by a second start,
        // as the launcher or an autostart does: it comes back.
        ASSERT_TRUE(X11Windows::unmapBehindItsBack(window, display.constData()));
        const QDeadlineTimer dropping(10s);
        while (!X11Windows::managedWindows(quelvox->processId(), display.constData()).empty() &&
               !dropping.hasExpired()) {
            quelvox->pump(50ms);
        }
        ASSERT_TRUE(X11Windows::managedWindows(quelvox->processId(), display.constData()).empty());
        // Past the moment a window just shown takes to be mapped: this one is lost, not on its way.
        for (const QDeadlineTimer lost(1600ms); !lost.hasExpired();) {
            quelvox->pump(50ms);
        }
        const qsizetype before = quelvox->output().size();
        const QuelvoxProcess::Command second = QuelvoxProcess::command(home, {});
        EXPECT_EQ(second.exitCode, 0) << second.errors.toStdString();
        EXPECT_TRUE(quelvox->logged(QStringLiteral("another copy asked for the main window"), 10s, before));
        EXPECT_NE(managedAndShown(*quelvox, display, 20s), 0U) << quelvox->output().toStdString();
        EXPECT_TRUE(quelvox->quit());
    }
}

// Each page opened from the sidebar by a user's click, twice over, on an X display (not offscreen): Qt
// complains of a widget painted by two painters at once only where windows are really exposed. The
// history holds thirty dictations of today, so that History and the Dashboard draw their rows and chart.
TEST(WindowAtStartEndToEndTest, EveryPageOpensByAClickWithoutAPainterComplaint) {
    FreshDesktop desktop;
    ASSERT_TRUE(desktop.ready());
    {
        QDir().mkpath(QFileInfo(QuelvoxProcess::storeOf(desktop.home)).path());
        auto store = ModelStore::open(QuelvoxProcess::storeOf(desktop.home), QuelvoxApp::storeSchema());
        ASSERT_TRUE(store.ok());
        ModelContext context(*store.value());
        for (int i = 0; i < 30; ++i) {
            context.insert(
                std::make_unique<Transcription>(QStringLiteral("Dictation number %1, said and typed.").arg(i), 4.0 + i,
                                                std::nullopt, TranscriptionStatus::complete));
        }
        ASSERT_TRUE(context.save().ok());
    }
    const QByteArray display = desktop.server.display();
    QuelvoxProcess quelvox(desktop.home, desktop.options());
    ASSERT_TRUE(quelvox.logged(QStringLiteral("showing the main content"))) << quelvox.output().toStdString();

    // The main window: the one of its size; with no window manager it lies where it asked to.
    std::optional<X11Windows::Placement> window;
    const QDeadlineTimer shown(20s);
    while (!window && !shown.hasExpired()) {
        for (const unsigned long id : X11Windows::everyShownWindow(quelvox.processId(), display.constData())) {
            const auto placed = X11Windows::placement(id, display.constData());
            if (placed && !placed->overrideRedirect && placed->width >= 700 && placed->height >= 500) {
                window = placed;
            }
        }
        quelvox.pump(50ms);
    }
    ASSERT_TRUE(window.has_value()) << quelvox.output().toStdString();

    XTestInput input(display.constData());
    ASSERT_TRUE(input.isOpen());
    // The sidebar's rows, from the top of the window: its items are laid out at fixed heights.
    const struct {
        const char* page;
        int y;
    } rows[] = {{"History", 107}, {"Models", 136}, {"Dictionary", 165}, {"Settings", 208}, {"Dashboard", 78}};
    for (int round = 0; round < 2; ++round) {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.page);
            const qsizetype before = quelvox.output().size();
            input.movePointer(window->x + 60, window->y + row.y);
            input.pressButton(1);
            input.releaseButton(1);
            ASSERT_TRUE(quelvox.logged(QStringLiteral("showing the page %1").arg(QLatin1String(row.page)), 10s, before))
                << quelvox.output().toStdString();
            // Painted: the page's first frame is drawn before the next click is taken.
            quelvox.pump(300ms);
        }
    }
    EXPECT_TRUE(quelvox.quit());
    EXPECT_FALSE(quelvox.output().contains("QPainter")) << quelvox.output().toStdString();
}

}  // namespace
