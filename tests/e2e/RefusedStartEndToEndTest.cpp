// The recording key pressed where no model is usable: the real Quelvox process, its window closed or
// never shown (tray-only mode), must come up on its models page to say why nothing records.
#include "support/QuelvoxProcess.h"
#include "support/X11Windows.h"
#include "support/XTestInput.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// Both cases share one path from the key press on; they differ in the "IsMenuBarOnly" setting and
// in how the window comes to be off the screen. Each makes its own home, keyboard and process, so
// no settings carry over from one to the next.
TEST(RefusedStartEndToEndTest, WithoutAModelTheKeyOpensTheModelsPageFromAClosedWindowOrTheTray) {
    struct Case {
        const char* name;
        bool trayOnly;
    };
    for (const Case c : {Case{"window closed", false}, Case{"tray only", true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        // A finished first run and no model anywhere: neither a file nor a chosen engine.
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("config/com.quelvox.app")));
        QFile settings(home.filePath(QStringLiteral("config/com.quelvox.app/defaults.json")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The raw string's one %1 takes a bare word, so the tray-only case writes "IsMenuBarOnly":
        // true as a JSON boolean, not a quoted string.
        settings.write(QStringLiteral(R"({"hasCompletedOnboarding": true, "hasSetInitialDefaults": true,
            "IsMenuBarOnly": %1, "KeepMicReady": false, "isSoundEnabled": false, "isPauseMediaEnabled": false,
            "isSystemMuteEnabled": false})")
                           .arg(c.trayOnly ? QStringLiteral("true") : QStringLiteral("false"))
                           .toUtf8());
        // Closing flushes what QFile still buffers, so the whole file is on disk before the
        // process starts on this home.
        settings.close();

        XTestInput keyboard;
        ASSERT_TRUE(keyboard.isOpen());
        keyboard.resetKeyboard();
        QuelvoxProcess quelvox(home);
        ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();
        if (c.trayOnly) {
            // An absence cannot be waited for: a wrongly shown window gets half a second to
            // appear, then one look without waiting decides.
            quelvox.pump(500ms);
            ASSERT_EQ(quelvox.mainWindow(0ms), 0U) << "a tray-only start shows no window";
        } else {
            const unsigned long shown = quelvox.mainWindow(10s);
            ASSERT_NE(shown, 0U) << quelvox.output().toStdString();
            ASSERT_TRUE(X11Windows::requestClose(shown));
            // The close is only a request, so the windows are polled until none is left or ten
            // seconds pass; the assertion after the loop tells the two apart.
            const QDeadlineTimer closing(10s);
            while (!X11Windows::shownOrdinaryWindows(quelvox.processId()).empty() && !closing.hasExpired()) {
                quelvox.pump(50ms);
            }
            // A window still open here would satisfy the wait after the key press without having
            // come up for it.
            ASSERT_TRUE(X11Windows::shownOrdinaryWindows(quelvox.processId()).empty()) << "the user closed it";
        }

        keyboard.press(XK_Control_R);
        quelvox.pump(300ms);
        keyboard.release(XK_Control_R);

        const unsigned long window = quelvox.mainWindow(10s);
        ASSERT_NE(window, 0U) << "the window comes up to explain\n" << quelvox.output().toStdString();
        // From here on the checks are EXPECT, so a failure still reaches quit and the next case
        // runs.
        EXPECT_TRUE(quelvox.logged(QStringLiteral("showing the page Models"))) << quelvox.output().toStdString();
        const std::vector<std::string> states = X11Windows::states(window);
        EXPECT_EQ(std::count(states.begin(), states.end(), std::string("_NET_WM_STATE_SKIP_TASKBAR")), 0)
            << "while open it is in the taskbar, in tray-only mode too";
        EXPECT_TRUE(quelvox.quit());
    }
}

}  // namespace
