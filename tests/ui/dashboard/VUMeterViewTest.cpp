#include "../../audio/FakeAudioHal.h"
#include "../../audio/PulseSession.h"
#include "audio/AudioDeviceManager.h"
#include "audio/MediaPauseHook.h"
#include "audio/OutputMuteHook.h"
#include "audio/Recorder.h"
#include "audio/ToastPresenter.h"
#include "core/NotificationManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "support/FakeClock.h"
#include "support/PacedMicrophone.h"
#include "ui/ApplicationFont.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"
#include "ui/dashboard/VUMeterView.h"

#include <QApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// A recorder over a sound server of the test's choosing, and a meter on it.
class MeterFixture {
public:
    explicit MeterFixture(AudioHal& hal, Clock& clock)
        : m_defaults(m_dir.filePath(QStringLiteral("defaults.json"))),
          m_devices({hal, m_defaults, m_center, ToastPresenter::none()}),
          m_notes(clock),
          m_recorder({hal, m_devices, clock, m_defaults, m_center, m_notes, ToastPresenter::none(),
                      MediaPauseHook::none(), OutputMuteHook::none()}) {}

    Recorder& recorder() { return m_recorder; }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    UserDefaults m_defaults;
    NotificationCenter m_center;
    AudioDeviceManager m_devices;
    NotificationManager m_notes;
    Recorder m_recorder;
};

}  // namespace

TEST(VUMeterView, ShapingSmoothingAndWhereTheNeedlePoints) {
    EXPECT_NEAR(VUMeterView::shapedLevel(0.5), 0.637, 0.001) << "alone, just under the red zone";
    EXPECT_EQ(VUMeterView::shapedLevel(1.0), 1.0);
    EXPECT_EQ(VUMeterView::shapedLevel(0.0), 0.0);
    EXPECT_EQ(VUMeterView::shapedLevel(qQNaN()), 0.0);
    EXPECT_EQ(VUMeterView::shapedLevel(1.7), 1.0);

    // A constant full level climbs 0.3, 0.51, 0.657...; silence then decays by 0.7 a step.
    double smoothed = 0;
    for (const double expected : {0.3, 0.51, 0.657}) {
        smoothed = VUMeterView::smoothedLevel(smoothed, VUMeterView::shapedLevel(1.0));
        EXPECT_NEAR(smoothed, expected, 1e-9);
    }
    EXPECT_NEAR(VUMeterView::smoothedLevel(smoothed, 0.0), 0.657 * 0.7, 1e-9);

    const std::pair<double, double> angles[] = {{0, -80}, {0.5, 0}, {1, 80}, {-0.2, -80}, {1.4, 80}};
    for (const auto& [level, degrees] : angles) {
        EXPECT_DOUBLE_EQ(VUMeterView::needleAngle(level), degrees) << level;
    }
}

TEST(VUMeterView, ThresholdsOfTheRedZoneAndWhatAScreenReaderSays) {
    struct Case {
        double level;
        bool red;
        const char* value;
        const char* label;
    };
    const Case cases[] = {
        {0.0, false, "Low", "Audio input level: 0 percent"},
        {0.3, false, "Low", "Audio input level: 30 percent"},
        {0.31, false, "Medium", "Audio input level: 31 percent"},
        {0.699, false, "Medium", "Audio input level: 69 percent"},
        {0.7, true, "Medium", "Audio input level: 70 percent"},
        {0.71, true, "High", "Audio input level: 71 percent"},
        {1.0, true, "High", "Audio input level: 100 percent"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VUMeterView::isInRedZone(c.level), c.red) << c.level;
        EXPECT_EQ(VUMeterView::accessibleValue(c.level), QString::fromLatin1(c.value)) << c.level;
        EXPECT_EQ(VUMeterView::accessibleLabel(c.level), QString::fromLatin1(c.label)) << c.level;
    }
}

// The ticks are what the scale is read by: each, as thinly as it is drawn, keeps a control's 3:1 on every
// surface a card can have, in light and dark, in the red zone and out of it.
TEST(VUMeterView, TicksStandOutFromTheCardAtThreeToOne) {
    for (const auto& [name, palette] :
         {std::pair{"light", Appearance::lightPalette()}, std::pair{"dark", Appearance::darkPalette()}}) {
        for (const bool inRed : {false, true}) {
            for (const bool major : {false, true}) {
                const QColor drawn =
                    QVColors::faded(VUMeterView::tickColour(inRed, major, palette), VUMeterView::kTickStrokeCoverage);
                for (const QColor& card : QVColors::cardSurfaces(palette)) {
                    EXPECT_GE(QVColors::contrast(QVColors::over(drawn, card), card), 3.0)
                        << name << (inRed ? " red" : "") << (major ? " major" : " minor");
                }
            }
        }
    }
}

TEST(VUMeterView, RadiusFromTheNarrowerSide) {
    const std::pair<QSizeF, double> cases[] = {
        {{100, 60}, 34},  // narrower than 2 × 60 − 16: from the width
        {{104, 60}, 36},  // exactly there: both agree
        {{300, 60}, 36},  // wider: from the height
    };
    for (const auto& [size, radius] : cases) {
        EXPECT_DOUBLE_EQ(VUMeterView::radius(size), radius) << size.width() << "×" << size.height();
    }
    EXPECT_EQ(VUMeterView::pivot({300, 60}), QPointF(150, 48));
}

TEST(VUMeterView, TheNeedleFollowsTheLevelOnlyWhileRecordingAndSinksAfter) {
    FakeClock clock;
    FakeAudioHal hal;
    MeterFixture fixture(hal, clock);
    VUMeterView meter(fixture.recorder(), RecordingState::idle, clock);
    meter.resize(200, 90);
    meter.show();

    // Idle: levels move nothing, and nothing ticks.
    meter.takeLevel(1.0);
    EXPECT_EQ(meter.smoothedInput(), 0.0);
    EXPECT_EQ(meter.displayLevel(), 0.0);
    EXPECT_FALSE(meter.isAnimating());
    EXPECT_EQ(clock.pendingCount(), 0U);

    meter.setRecordingState(RecordingState::recording);
    meter.takeLevel(1.0);
    EXPECT_NEAR(meter.smoothedInput(), 0.3, 1e-9);
    EXPECT_EQ(meter.displayLevel(), 0.0) << "the spring starts from where the needle is";
    clock.advanceSeconds(1.0);
    EXPECT_NEAR(meter.displayLevel(), 0.3, 1e-3);
    EXPECT_GT(meter.ledBrightness(), 0.0) << "the lamp pulses";
    EXPECT_GT(meter.pivotGlow(), 0.3) << "the glow breathes";
    meter.takeLevel(1.0);
    meter.takeLevel(1.0);
    clock.advanceSeconds(1.0);
    EXPECT_NEAR(meter.displayLevel(), 0.657, 1e-3);
    EXPECT_FALSE(VUMeterView::isInRedZone(meter.displayLevel()));

    // The recording ends: the needle sinks to its stop, the lamp goes out, and then nothing ticks.
    meter.setRecordingState(RecordingState::transcribing);
    EXPECT_EQ(meter.smoothedInput(), 0.0);
    meter.takeLevel(1.0);
    EXPECT_EQ(meter.smoothedInput(), 0.0);
    clock.advanceSeconds(1.0);
    EXPECT_EQ(meter.displayLevel(), 0.0);
    EXPECT_EQ(meter.ledBrightness(), 0.0);
    EXPECT_FALSE(meter.isAnimating());
    EXPECT_EQ(clock.pendingCount(), 0U);

    // The next recording rises from the left stop again.
    meter.setRecordingState(RecordingState::recording);
    meter.takeLevel(1.0);
    EXPECT_NEAR(meter.smoothedInput(), 0.3, 1e-9);
}

// A meter made while a recording runs sees no change of state: its lamp stays dark, its needle moves.
TEST(VUMeterView, MadeDuringARecordingTheLampStaysDark) {
    FakeClock clock;
    FakeAudioHal hal;
    MeterFixture fixture(hal, clock);
    VUMeterView meter(fixture.recorder(), RecordingState::recording, clock);
    meter.takeLevel(0.5);
    clock.advanceSeconds(1.0);
    EXPECT_EQ(meter.ledBrightness(), 0.0);
    EXPECT_GT(meter.displayLevel(), 0.1);
}

// The real recorder on the session's pipe microphone, fed a loud tone and then silence.
TEST(VUMeterView, TheNeedleSwingsWithARealMicrophone) {
    ASSERT_TRUE(PulseSession::available()) << "run inside scripts/test-session";
    auto hal = AudioHal::create();
    ASSERT_TRUE(hal->connectToServer().ok());
    MeterFixture fixture(*hal, Clock::system());
    VUMeterView meter(fixture.recorder(), RecordingState::recording, Clock::system());
    meter.resize(200, 90);
    meter.show();

    PacedMicrophone microphone(qgetenv("QUELVOX_TEST_MIC_FIFO").toStdString());
    ASSERT_TRUE(microphone.isOpen());
    ASSERT_TRUE(QCoro::waitFor(fixture.recorder().startRecording(fixture.file(QStringLiteral("tone.wav")))).ok());
    std::vector<std::int16_t> tone(PacedMicrophone::kSampleRate * 2);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        const double seconds = static_cast<double>(i) / PacedMicrophone::kSampleRate;
        tone[i] = static_cast<std::int16_t>(24000 * std::sin(2 * std::numbers::pi * 440 * seconds));
    }
    microphone.say(tone);
    EXPECT_TRUE(eventually([&] { return meter.displayLevel() > 0.5; }, std::chrono::seconds(20)))
        << "the needle leaves the left stop: " << meter.displayLevel();
    // After the tone, silence lets it fall back towards its stop.
    EXPECT_TRUE(
        eventually([&] { return microphone.isSilent() && meter.displayLevel() < 0.2; }, std::chrono::seconds(20)))
        << meter.displayLevel();
    fixture.recorder().stopRecording();
    QCoro::waitFor(fixture.recorder().waitForRecordingFinalized());
    meter.setRecordingState(RecordingState::idle);
    EXPECT_TRUE(eventually([&] { return meter.displayLevel() == 0.0 && !meter.isAnimating(); }));
}

// The dial is one picture that grows with the desktop's font as a whole: its numbers grow with the words
// around them. They stand outside the arc with room between them ("-7-5" read as one), whole on the
// canvas, in the room a roomy card gives the dial and in the narrower one a large font leaves it. The
// needle points at the ticks and stops inside the arc at every level, its round tip too, and crosses no
// lettering. The brand "VU" stands where the needle never goes.
TEST(VUMeterView, TheDialGrowsWithTheDesktopFontAndTheNeedleCrossesNoLettering) {
    const ApplicationFont restore;
    FakeClock clock;
    FakeAudioHal hal;
    MeterFixture fixture(hal, clock);
    VUMeterView meter(fixture.recorder(), RecordingState::idle, clock);
    // The gap the eye needs to see two numbers as two, in design pixels (a tenth of their height inside
    // the arc left next to none between "-7" and "-5").
    constexpr double kLeastGap = 2;
    const auto gapBetween = [](const QRectF& a, const QRectF& b) {
        return std::max({a.left() - b.right(), b.left() - a.right(), a.top() - b.bottom(), b.top() - a.bottom()});
    };
    // In design pixels: the room a roomy card gives the dial, the card's at a large font, the dial's own.
    for (const QSizeF room : {QSizeF(200, 96), QSizeF(150, 88), QSizeF(180, 80)}) {
        const auto useFont = [&](int pixels) {
            ApplicationFont::setPixels(pixels);
            meter.resize((room * TextStyles::scale()).toSize());
        };
        useFont(13);
        const QRectF designedZero = meter.labelRect(5);
        for (const int pixels : {13, 16, 20}) {
            SCOPED_TRACE(testing::Message() << room.width() << "×" << room.height() << " at " << pixels << " px");
            useFont(pixels);
            if (pixels > 13) {
                EXPECT_GT(meter.labelRect(5).height(), designedZero.height()) << "the numbers grow with the font";
            }
            const QSizeF canvas = QSizeF(meter.size()) / TextStyles::scale();
            const QPointF pivot = VUMeterView::pivot(canvas);
            const double arc = VUMeterView::scaleRadius(canvas);
            EXPECT_GT(arc, VUMeterView::radius(canvas) * 0.7) << "the numbers take a rim, not the dial";
            for (std::size_t i = 0; i < VUMeterView::kScaleMarks.size(); ++i) {
                const QRectF box = VUMeterView::designLabelRect(i, canvas);
                EXPECT_TRUE(QRectF(QPointF(0, 0), canvas).contains(box))
                    << VUMeterView::kScaleMarks[i].label << " is whole on the dial";
                for (std::size_t j = i + 1; j < VUMeterView::kScaleMarks.size(); ++j) {
                    EXPECT_GE(gapBetween(box, VUMeterView::designLabelRect(j, canvas)), kLeastGap)
                        << VUMeterView::kScaleMarks[i].label << " and " << VUMeterView::kScaleMarks[j].label;
                }
                // Clear of its own tick (6 long, in from the arc) and of the arc, the wide ones on the dial's
                // sides too.
                const double angle =
                    (VUMeterView::needleAngle(VUMeterView::kScaleMarks[i].position) - 90) * std::numbers::pi / 180;
                const QRectF clear = box.adjusted(-1.5, -1.5, 1.5, 1.5);
                for (double along = arc - 6; along <= arc + 2; along += 0.5) {
                    EXPECT_FALSE(clear.contains(pivot + along * QPointF(std::cos(angle), std::sin(angle))))
                        << VUMeterView::kScaleMarks[i].label << " touches its tick";
                }
            }
            // The needle, its round tip reaching 2 further: inside the arc, yet over the ticks' inner ends.
            const double length = VUMeterView::needleLength(canvas);
            EXPECT_LE(length + 2, arc - 1) << "the tip stays inside the arc";
            EXPECT_GE(length + 2, arc - 6) << "the needle points at the ticks";
            QList<QRectF> lettering{VUMeterView::brandRect(canvas)};
            for (std::size_t i = 0; i < VUMeterView::kScaleMarks.size(); ++i) {
                lettering << VUMeterView::designLabelRect(i, canvas);
            }
            for (int step = 0; step <= 100; ++step) {
                const double angle = (VUMeterView::needleAngle(step / 100.0) - 90) * std::numbers::pi / 180;
                for (double along = 0; along <= length + 2; along += 0.5) {
                    const QPointF point = pivot + along * QPointF(std::cos(angle), std::sin(angle));
                    for (const QRectF& box : lettering) {
                        ASSERT_FALSE(box.contains(point))
                            << "level " << step << "% crosses " << box.x() << "," << box.y();
                    }
                }
            }
            EXPECT_LE(VUMeterView::brandRect(canvas).bottom(), canvas.height()) << "the brand is inside the dial";
        }
    }
}
