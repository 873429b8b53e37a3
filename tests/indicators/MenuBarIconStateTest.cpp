#include "../controller/DictationFixture.h"
#include "indicators/MenuBarIconState.h"
#include "platform/desktop/ColorSchemePortal.h"
#include "platform/desktop/Workspace.h"

#include <QColor>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Frame = MenuBarIconState::Frame;

QColor at(const QImage& image, double x, double y) {
    return image.pixelColor(static_cast<int>(x * image.devicePixelRatio()),
                            static_cast<int>(y * image.devicePixelRatio()));
}

bool isRed(const QColor& c) {
    return c.alpha() > 60 && c.red() > 200 && c.green() < 110 && c.blue() < 110;
}

bool isPurple(const QColor& c) {
    return c.alpha() > 60 && c.blue() > 200 && c.red() > 100 && c.red() < 190 && c.green() < 140;
}

TEST(MenuBarIconDrawing, BarHeightsFollowTheLevelOrRippleWhileTranscribing) {
    for (int i = 0; i < MenuBarIconState::kBarCount; ++i) {
        EXPECT_NEAR(MenuBarIconState::barHeight(i, 1.234, 0.0, false), 3.65, 1e-12) << "silence, bar " << i;
        EXPECT_NEAR(MenuBarIconState::barHeight(i, 9.9, -3.0, false), 3.65, 1e-12) << "below silence, bar " << i;
        for (double t = 0; t < 4; t += 0.21) {
            const double h = MenuBarIconState::barHeight(i, t, 0.7, true);
            EXPECT_GE(h, 5.6 - 1e-9);
            EXPECT_LE(h, 9.5 + 1e-9);
        }
    }
    // Bar 3 has the largest share; its wobble peaks where 8t + 2.1 = π/2.
    const double peak = (std::numbers::pi / 2 - 2.1) / 8;
    EXPECT_NEAR(MenuBarIconState::barHeight(3, peak, 1.0, false), 14.7, 1e-9);
    EXPECT_NEAR(MenuBarIconState::barHeight(3, peak, 5.0, false), 14.7, 1e-9) << "the level is clamped to 1";
    EXPECT_NEAR(MenuBarIconState::idleHeight(3), 0.7 * 13 * 0.5 + 3, 1e-12);
    EXPECT_DOUBLE_EQ(MenuBarIconState::barsOrigin(0), 7.75);
    EXPECT_DOUBLE_EQ(MenuBarIconState::barsOrigin(1), 12.75);
}

TEST(MenuBarIconDrawing, LevelColoursRunFromBlueThroughGreenAndOrangeToRed) {
    struct Case {
        double height;
        QColor colour;
    };
    const QColor low = QColor::fromRgbF(0.04F, 0.71F, 1.0F);
    const QColor mid = QColor::fromRgbF(0.2F, 0.85F, 0.4F);
    const QColor high = QColor::fromRgbF(1.0F, 0.6F, 0.0F);
    const QColor peak = QColor::fromRgbF(1.0F, 0.23F, 0.19F);
    const Case cases[] = {
        {2.0, low},
        {3.0, low},
        {3 + 13 * 0.33, mid},
        {3 + 13 * 0.66, high},
        {16.0, peak},
        {20.0, peak},
        {3 + 13 * 0.165, MenuBarIconState::blendColor(low, mid, 0.5)},
    };
    for (const Case& c : cases) {
        const QColor got = MenuBarIconState::levelColor(c.height);
        EXPECT_NEAR(got.redF(), c.colour.redF(), 0.01) << c.height;
        EXPECT_NEAR(got.greenF(), c.colour.greenF(), 0.01) << c.height;
        EXPECT_NEAR(got.blueF(), c.colour.blueF(), 0.01) << c.height;
    }
}

TEST(MenuBarIconDrawing, FramesAtRestHalfwayAndFullShowTheirDotAndColours) {
    struct Case {
        const char* name;
        Frame frame;
        double scale;
    };
    // t = 0: the dot's pulse stands at its middle, alpha 0.7 × p.
    const Case cases[] = {
        {"rest, dark panel", {0, 0, 0.9, false, true}, 1},
        {"rest, light panel", {0, 0, 0.9, false, false}, 1},
        {"halfway", {0.5, 0, 0.5, false, true}, 1},
        {"recording", {1, 0, 0.5, false, true}, 1},
        {"recording at scale 2", {1, 0, 0.5, false, true}, 2},
        {"transcribing", {1, 0, 0.5, true, true}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = MenuBarIconState::draw(c.frame, c.scale);
        EXPECT_EQ(image.size(), QSize(46, 18) * c.scale);
        const QColor dot = at(image, 4, 9);
        const double firstBar = MenuBarIconState::barsOrigin(c.frame.progress) + 1.25;
        const QColor bar = at(image, firstBar, 9);
        if (c.frame.progress == 0) {
            EXPECT_EQ(dot.alpha(), 0) << "no dot at rest";
            const int grey = c.frame.dark ? 229 : 38;
            EXPECT_NEAR(bar.red(), grey, 2) << "resting bars in the panel's text colour";
            EXPECT_EQ(bar.red(), bar.blue());
            EXPECT_EQ(bar.alpha(), 255);
        } else if (c.frame.transcribing) {
            EXPECT_TRUE(isPurple(dot)) << dot.name(QColor::HexArgb).toStdString();
            EXPECT_TRUE(isPurple(bar)) << bar.name(QColor::HexArgb).toStdString();
        } else {
            EXPECT_TRUE(isRed(dot)) << dot.name(QColor::HexArgb).toStdString();
            EXPECT_NEAR(dot.alphaF(), 0.7 * c.frame.progress, 0.03) << "the dot is full size from halfway";
            EXPECT_GT(bar.blue(), bar.red()) << "a quiet first bar leans blue";
        }
    }
}

TEST(MenuBarIconDrawing, TheTrayGetsTheImageCentredOnAClearSquare) {
    const QImage image = MenuBarIconState::draw({1, 0, 0.5, false, true}, 2);
    const QImage square = MenuBarIconState::trayImage(image);
    EXPECT_EQ(square.size(), QSize(92, 92));
    EXPECT_EQ(square.devicePixelRatio(), 2.0);
    EXPECT_EQ(at(square, 4, 4).alpha(), 0);
    EXPECT_TRUE(isRed(at(square, 4, 14 + 9)));
}

// The controller drives the image through real dictations on a fake clock.
class MenuBarIconStateTest : public DictationFixture {
protected:
    MenuBarIconStateTest()
        : m_portal(QDBusConnection(QStringLiteral("no bus"))),
          m_workspace(QDBusConnection(QStringLiteral("no bus"))),
          m_icon({m_clock, m_portal, &m_workspace}),
          m_published(&m_icon, &MenuBarIconState::iconImageChanged) {}

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            advance(std::chrono::duration<double>(MenuBarIconState::kFrameInterval).count());
        }
    }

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
    EXPECT_NEAR(m_icon.transitionProgress(), 0.14, 1e-9) << "the first step runs at once";
    frames(6);
    EXPECT_LT(m_icon.transitionProgress(), 1.0);
    frames(1);
    EXPECT_EQ(m_icon.transitionProgress(), 1.0) << "eight steps in";
    EXPECT_TRUE(isRed(at(m_icon.iconImage(), 4, 9)));

    engine().gate.close();
    trigger();
    ASSERT_EQ(state().recordingState(), RecordingState::transcribing);
    frames(1);
    EXPECT_EQ(m_icon.transitionProgress(), 1.0) << "recording to transcribing keeps the full look";
    EXPECT_TRUE(isPurple(at(m_icon.iconImage(), 4, 9)));

    engine().gate.open();
    settle();
    ASSERT_EQ(state().recordingState(), RecordingState::idle);
    int steps = 0;
    while (m_icon.isAnimating() && steps < 20) {
        frames(1);
        ++steps;
    }
    EXPECT_EQ(steps, 11) << "eleven steps out";
    EXPECT_EQ(m_icon.transitionProgress(), 0.0);
    EXPECT_EQ(at(m_icon.iconImage(), 4, 9).alpha(), 0) << "back to the resting image";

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
    frames(1);
    EXPECT_EQ(m_icon.renderCount(), renders + 1) << "one timer, one render per frame";
}

}  // namespace
