/*
 * Drives the tray icon through dictations and desktop events on a fake clock, and checks what it
 * draws and how often. Renders and publications are counted apart: renderCount() goes up at once,
 * while the spy on iconChanged counts what goes out once settle() has run. The tests bind the icon
 * to the dictation state and settle first, so that later counts start from the resting image.
 */
#include "../controller/DictationFixture.h"
#include "indicators/MenuBarIconState.h"
#include "indicators/TrayColours.h"
#include "indicators/TrayGlyph.h"
#include "platform/desktop/ColorSchemePortal.h"
#include "platform/desktop/Workspace.h"

#include <QColor>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The record dot's place in the tray's 32-pixel slot.
QColor dotOf(const MenuBarIconState& icon) {
    constexpr int kSide = 32;
    return icon.image(kSide).pixelColor(TrayGlyph::geometry(kSide).dotArea / 2, kSide / 2);
}

// The controller drives the image through real dictations on a fake clock.
class MenuBarIconStateTest : public DictationFixture {
protected:
    // A bus connection under a name that was never opened is disconnected, so no real desktop
    // signal can disturb the counts.
    MenuBarIconStateTest()
        : m_portal(QDBusConnection(QStringLiteral("no bus"))),
          m_workspace(QDBusConnection(QStringLiteral("no bus"))),
          m_icon({m_clock, m_portal, &m_workspace}),
          m_published(&m_icon, &MenuBarIconState::iconChanged) {}

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            advance(std::chrono::duration<double>(MenuBarIconState::kFrameInterval).count());
        }
    }

    // The icon is built from the portal and the workspace, and the spy from the icon, so this
    // order of declaration must stay.
    ColorSchemePortal m_portal;
    Workspace m_workspace;
    MenuBarIconState m_icon;
    QSignalSpy m_published;
};

TEST_F(MenuBarIconStateTest, FadesInOverEightFramesAndOutOverElevenThenRests) {
    m_icon.bind(&state());
    settle();
    ASSERT_EQ(m_published.count(), 1) << "binding renders the resting image";
    EXPECT_FALSE(m_icon.isAnimating());

    trigger();
    ASSERT_EQ(state().recordingState(), RecordingState::recording);
    // Steps of 0.14 make 0.98 after seven and are capped at 1 on the eighth: one at the trigger,
    // six frames, then one more.
    EXPECT_NEAR(m_icon.transitionProgress(), 0.14, 1e-9) << "the first step runs at once";
    frames(6);
    EXPECT_LT(m_icon.transitionProgress(), 1.0);
    frames(1);
    EXPECT_EQ(m_icon.transitionProgress(), 1.0) << "eight steps in";
    EXPECT_TRUE(isRed(dotOf(m_icon)));

    // The closed gate holds the engine's work back, so the transcribing state lasts long enough to
    // be looked at.
    engine().gate.close();
    trigger();
    ASSERT_EQ(state().recordingState(), RecordingState::transcribing);
    frames(1);
    EXPECT_EQ(m_icon.transitionProgress(), 1.0) << "recording to transcribing keeps the full look";
    EXPECT_TRUE(isPurple(dotOf(m_icon)));

    engine().gate.open();
    settle();
    ASSERT_EQ(state().recordingState(), RecordingState::idle);
    int steps = 0;
    // The limit of 20 ends the loop even if the fade never does.
    while (m_icon.isAnimating() && steps < 20) {
        frames(1);
        ++steps;
    }
    EXPECT_EQ(steps, 11) << "eleven steps out";
    EXPECT_EQ(m_icon.transitionProgress(), 0.0);
    EXPECT_TRUE(isGrey(dotOf(m_icon))) << "back to the resting image";
    EXPECT_EQ(m_icon.frame()->progress, 0.0);

    const int renders = m_icon.renderCount();
    advance(3);
    EXPECT_EQ(m_icon.renderCount(), renders) << "the checks after the fade find the resting image drawn";
    EXPECT_FALSE(m_icon.isAnimating());
}

TEST_F(MenuBarIconStateTest, ADesktopEventRedrawsFourTimesAndRendersInOneTurnPublishOnce) {
    m_icon.bind(&state());
    settle();
    const auto published = m_published.count();
    const int renders = m_icon.renderCount();

    Q_EMIT m_workspace.didWake();
    Q_EMIT m_workspace.activeSpaceDidChange();
    EXPECT_EQ(m_icon.renderCount(), renders + 2);
    settle();
    EXPECT_EQ(m_published.count(), published + 1) << "two renders in one turn publish the newest once";

    advance(3.0);
    EXPECT_EQ(m_icon.renderCount(), renders + 2 + 2 * 3) << "each event redraws again at 0.5, 1.5 and 3 s";
    const int settled = m_icon.renderCount();
    advance(600);
    EXPECT_EQ(m_icon.renderCount(), settled) << "nothing redraws at rest";
}

TEST_F(MenuBarIconStateTest, ASecondBindingReplacesTheFirst) {
    m_icon.bind(&state());
    m_icon.bind(&state());
    settle();
    trigger();
    ASSERT_EQ(state().recordingState(), RecordingState::recording);
    const int renders = m_icon.renderCount();
    // Were the first binding still active, this frame could render twice.
    frames(1);
    EXPECT_EQ(m_icon.renderCount(), renders + 1) << "one timer, one render per frame";
}

}  // namespace
