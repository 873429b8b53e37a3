/*
 * Checks the recorder panels and the toasts on a real X server, from the side of a window manager
 * and of another application. Window properties are read back through X11Probe, while clicks,
 * drags and focus queries go through the xdotool program, so that input reaches the panels from
 * outside this process. A separate focus-holder process plays the user's application and reports
 * its window and the presses it gets as lines of text. After input from outside, a test has to run
 * the event loop or wait on a condition before it reads a result.
 */
#include "../controller/DictationFixture.h"
#include "X11Probe.h"
#include "core/AppNotifications.h"
#include "indicators/AppToast.h"
#include "indicators/CorrectionToast.h"
#include "indicators/CorrectionToastView.h"
#include "indicators/MiniRecorderPanel.h"
#include "indicators/MiniRecorderView.h"
#include "indicators/MiniWindowManager.h"
#include "indicators/NotchRecorderPanel.h"
#include "indicators/NotchWindowManager.h"
#include "indicators/PanelWindow.h"
#include "support/ProcessWaits.h"
#include "ui/UiTestHelpers.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    expectFinished(process, 10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString number(double value) {
    return QString::number(static_cast<int>(value));
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The four panels on the test session's bare X server (no window manager, no compositor), fed by a
// controller on a fake clock, next to another client's window that holds the keyboard focus.
class PanelWindowX11Test : public DictationFixture {
protected:
    // A failed assertion ends SetUp at once and gtest skips the test body, but TearDown still
    // runs, so it has to cope with managers that were never made. The toasts are used through
    // static functions, so they get the fake clock and defaults here, before a test can show one.
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run inside scripts/test-session";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty());
        AppToast::useClock(&m_clock);
        AppToast::useDefaults(&m_defaults);
        CorrectionToast::useClock(&m_clock);
        CorrectionToast::useDefaults(&m_defaults);
        m_floating = std::make_unique<MiniWindowManager>(state(), recorder(),
                                                         MiniWindowManager::Services{m_clock, m_defaults, m_center});
        m_notch = std::make_unique<NotchWindowManager>(state(), recorder(), &m_clock);
    }
    // The order matters: toasts and managers go first, then the event loop runs, so that work they
    // left queued finishes while the clock and defaults are still set. The static pointers are
    // cleared last; left in place, they would still point into this fixture when the next test
    // starts.
    void TearDown() override {
        AppToast::dismiss();
        CorrectionToast::dismiss();
        m_floating.reset();
        m_notch.reset();
        runEventLoop(300);
        AppToast::useClock(nullptr);
        AppToast::useDefaults(nullptr);
        CorrectionToast::useClock(nullptr);
        CorrectionToast::useDefaults(nullptr);
        if (m_holder.state() != QProcess::NotRunning) {
            killAndWait(m_holder);
        }
    }

    // Starts the other application and gives it the keyboard focus; its window, 0 if it never told it.
    unsigned long startFocusHolder() {
        m_holder.start(QStringLiteral(FOCUS_HOLDER), {});
        unsigned long window = 0;
        const bool told = waitUntil([&] {
            // True only once a whole line has arrived, so a half-written window id is not parsed.
            if (!m_holder.canReadLine()) {
                return false;
            }
            // Takes what follows the first space, as a decimal number. Text that is no number
            // gives 0, the same value as a holder that never reported, and the callers' ASSERT_NE
            // stops on both.
            window = QString::fromUtf8(m_holder.readLine()).section(QLatin1Char(' '), 1).trimmed().toULong();
            return true;
        });
        if (!told) {
            return 0;
        }
        // windowfocus sets the X focus itself and needs no window manager; --sync waits until the
        // change has happened, so a focus() straight afterwards can see it.
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
        return window;
    }
    unsigned long focus() { return xdotool({QStringLiteral("getwindowfocus")}).toULong(); }

    // Takes Qt's global coordinates and cuts them to whole pixels without scaling, so it relies on
    // one Qt unit being one X pixel.
    void clickAt(const QPointF& global) {
        xdotool({QStringLiteral("mousemove"), number(global.x()), number(global.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
    }

    QProcess m_holder;
    std::unique_ptr<MiniWindowManager> m_floating;
    std::unique_ptr<NotchWindowManager> m_notch;
};

TEST_F(PanelWindowX11Test, EveryPanelTellsTheWindowManagerToKeepItAboveAndOutOfTheFocus) {
    m_floating->show();
    m_notch->show();
    AppToast::show(QStringLiteral("Microphone level is very low"), NotificationType::warning, 5);
    CorrectionToast::showApproval(
        QStringLiteral("Add “teh” → “the”?"), [] {}, [] {});
    struct Case {
        const char* name;
        QWidget* window;
        std::vector<std::string> types;  // as the window manager should take them, first known first
        bool overrideRedirect;
        bool clicksPassThrough;
    };
    // The pointers are read once, right after the show calls. A panel that does not exist by then
    // stays null in the table, which makes the wait below fail instead of crashing.
    const Case cases[] = {
        {"floating recorder", m_floating->panel(), {"_NET_WM_WINDOW_TYPE_UTILITY"}, false, false},
        {"notch strip", m_notch->panel(), {"_NET_WM_WINDOW_TYPE_DOCK"}, true, false},
        // A notification floats also where the window manager knows no notification (a tiling one).
        {"toast", AppToast::panel(), {"_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_UTILITY"}, false, true},
        {"question",
         CorrectionToast::panel(),
         {"_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_UTILITY"},
         false,
         false},
    };
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(std::begin(cases), std::end(cases),
                           [](const Case& c) { return c.window && c.window->isVisible(); });
    }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const X11Probe::WindowFacts facts = X11Probe::read(c.window->winId());
        ASSERT_TRUE(facts.exists);
        EXPECT_EQ(facts.types, c.types);
        for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                                  "_NET_WM_STATE_SKIP_PAGER"}) {
            EXPECT_TRUE(contains(facts.states, state)) << state;
        }
        // Without this hint a window manager may assume what suits it about keyboard input, so its
        // presence is checked apart from its value.
        EXPECT_TRUE(facts.hasInputHint);
        EXPECT_FALSE(facts.acceptsInput) << "WM_HINTS input false";
        EXPECT_TRUE(facts.hasUserTime);
        EXPECT_EQ(facts.userTime, 0) << "mapped without a user action: never raised into the focus";
        EXPECT_EQ(facts.overrideRedirect, c.overrideRedirect);
        EXPECT_TRUE(facts.boundingShaped) << "no compositor here: cut to its outline";
        // An empty input shape makes the X server pass the pointer on to the window beneath, so
        // zero rectangles means click-through. The comparison works both ways: the toast must have
        // none, and the other three must keep at least one to be clickable.
        EXPECT_EQ(facts.inputShapeRectangles == 0, c.clicksPassThrough);
    }
}

TEST_F(PanelWindowX11Test, ShowingClickingAndHidingNeverTakeTheFocusFromTheUsersApplication) {
    const unsigned long holder = startFocusHolder();
    ASSERT_NE(holder, 0U);
    // The starting point for the comparisons below: they show that the focus stayed only if the
    // holder had it to begin with.
    ASSERT_EQ(focus(), holder);

    m_floating->show();
    m_notch->show();
    trigger();  // recording: the dot pulses, the bars run
    ASSERT_EQ(state().recordingState(), RecordingState::recording);
    // Nothing is supposed to happen here, so there is no condition to wait for; the pause gives a
    // late focus change time to show up before the reading.
    runEventLoop(300);
    EXPECT_EQ(focus(), holder) << "after showing the recorders";

    clickAt(m_floating->panel()->geometry().center());
    runEventLoop(200);
    EXPECT_EQ(focus(), holder) << "after a click on the capsule";

    int declined = 0;
    int accepted = 0;
    CorrectionToast::showApproval(
        QStringLiteral("Add it?"), [&] { ++accepted; }, [&] { ++declined; });
    ASSERT_TRUE(waitUntil([] { return CorrectionToast::panel() && CorrectionToast::panel()->isVisible(); }));
    runEventLoop(300);
    CorrectionToastView* view = CorrectionToast::view();
    // yesRect is in the view's own coordinates, while xdotool needs a point on the screen.
    clickAt(view->mapToGlobal(view->yesRect().center()));
    ASSERT_TRUE(waitUntil([&] { return accepted == 1; })) << "the click reached Yes";
    EXPECT_EQ(declined, 0);
    EXPECT_EQ(focus(), holder) << "after Yes";

    m_floating->hide();
    m_notch->hide();
    runEventLoop(200);
    EXPECT_EQ(focus(), holder) << "after hiding";
}

TEST_F(PanelWindowX11Test, AClickOverTheToastLandsInTheWindowBeneath) {
    const unsigned long holder = startFocusHolder();
    ASSERT_NE(holder, 0U);
    AppToast::show(QStringLiteral("Polish was switched off: it took too long"), NotificationType::info, 5);
    ASSERT_TRUE(waitUntil([] { return AppToast::panel() && AppToast::panel()->isVisible(); }));
    runEventLoop(300);
    const QPoint centre = AppToast::panel()->geometry().center();
    clickAt(centre);
    QString press;
    ASSERT_TRUE(waitUntil([&] {
        // Drains the waiting lines and keeps the last one. The string lives outside the lambda, so
        // a poll that finds nothing new still judges the line read before.
        while (m_holder.canReadLine()) {
            press = QString::fromUtf8(m_holder.readLine()).trimmed();
        }
        return press.startsWith(QStringLiteral("press"));
    }));
    EXPECT_EQ(press, QStringLiteral("press %1 %2").arg(centre.x()).arg(centre.y()));
}

TEST_F(PanelWindowX11Test, ADragMovesTheCapsuleWhichComesBackThereUntilItsPositionIsReset) {
    const QString key = QString::fromLatin1(MiniRecorderPanel::kFrameKey);
    m_floating->show();
    MiniRecorderPanel* panel = m_floating->panel();
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    runEventLoop(200);
    const QPoint home = MiniRecorderPanel::calculateWindowMetrics().topLeft();
    ASSERT_EQ(panel->pos(), home);
    EXPECT_FALSE(m_defaults.object(key).isValid()) << "nothing stored before the first move";

    const QPoint grab = panel->geometry().center();
    // The button goes down in this call and up in a later one, so it stays held through the moves
    // between them.
    xdotool({QStringLiteral("mousemove"), number(grab.x()), number(grab.y()), QStringLiteral("mousedown"),
             QStringLiteral("1")});
    runEventLoop(100);
    // Five steps of (-30, -60) add up to (-150, -300). The event loop runs after each one, so the
    // panel can follow a series of moves instead of a single jump.
    for (int step = 1; step <= 5; ++step) {
        xdotool({QStringLiteral("mousemove"), number(grab.x() - 30 * step), number(grab.y() - 60 * step)});
        runEventLoop(50);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    // The capsule moves by the pointer's total travel, not to the pointer itself, so the spot that
    // was grabbed stays under it.
    const QPoint dragged = home + QPoint(-150, -300);
    ASSERT_TRUE(waitUntil([&] { return panel->pos() == dragged; }))
        << "at " << panel->pos().x() << "," << panel->pos().y();
    EXPECT_EQ(m_defaults.string(key), MiniRecorderPanel::formatOrigin(dragged));

    m_floating->hide();
    m_floating->show();
    ASSERT_TRUE(waitUntil([&] { return m_floating->panel()->isVisible(); }));
    // The panel is asked for again, so the check holds whether the manager kept its widget or made
    // a new one.
    EXPECT_EQ(m_floating->panel()->pos(), dragged) << "the next dictation shows it where it was left";

    m_center.post(AppNotifications::resetFloatingRecorderPosition);
    ASSERT_TRUE(waitUntil([&] { return m_floating->panel()->pos() == home; })) << "it glides back";
    // A reset leaves the home position stored under the key; it does not remove the entry.
    EXPECT_EQ(m_defaults.string(key), MiniRecorderPanel::formatOrigin(home));
}

}  // namespace
