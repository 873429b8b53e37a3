#include "audio/Recorder.h"
#include "support/ContrastRatio.h"
#include "ui/ApplicationFont.h"
#include "ui/TestViewEnvironment.h"
#include "ui/UiTestHelpers.h"
#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/main/PulsingDot.h"
#include "ui/main/Sidebar.h"
#include "ui/main/SidebarHeaderLink.h"
#include "ui/main/SidebarMiniWaveform.h"
#include "ui/main/SidebarRecordingLED.h"
#include "ui/main/SidebarRow.h"
#include "ui/main/TranscribingPulse.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Indicator = SidebarRecordingLED::Indicator;
using WordColour = SidebarRecordingLED::WordColour;

TEST(SidebarRecordingLED, EachStateHasItsIndicatorWordAndColour) {
    struct Case {
        RecordingState state;
        bool loading;
        Indicator indicator;
        const char* word;
        WordColour colour;
    };
    const Case cases[] = {
        // At rest the dot is named: alone it could not be read, and "REC" beside it read as a recording
        // under way. Putting a recorder away is too brief to name.
        {RecordingState::idle, false, Indicator::restingDot, "Not recording", WordColour::secondaryFaint},
        {RecordingState::busy, false, Indicator::restingDot, "", WordColour::secondaryFaint},
        {RecordingState::idle, true, Indicator::restingDot, "Loading model", WordColour::purple},
        {RecordingState::busy, true, Indicator::restingDot, "Loading model", WordColour::purple},
        {RecordingState::recording, false, Indicator::levelMeterAndPulsingDot, "REC", WordColour::red},
        {RecordingState::recording, true, Indicator::levelMeterAndPulsingDot, "Loading model", WordColour::purple},
        // The tray popup's word for the same state.
        {RecordingState::transcribing, false, Indicator::transcribingPulse, "Transcribing", WordColour::purple},
        {RecordingState::transcribing, true, Indicator::transcribingPulse, "Loading model", WordColour::purple},
    };
    TestViewEnvironment env;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.state) << (c.loading ? " loading" : ""));
        EXPECT_EQ(SidebarRecordingLED::indicator(c.state), c.indicator);
        EXPECT_EQ(SidebarRecordingLED::statusWord(c.state, c.loading), QString::fromUtf8(c.word));
        EXPECT_EQ(SidebarRecordingLED::wordColour(c.state, c.loading), c.colour);

        // What is built shows the same.
        SidebarRecordingLED led(c.state, env.recorder(), c.loading, env.clock());
        EXPECT_EQ(led.word()->text(), QString::fromUtf8(c.word));
        EXPECT_EQ(led.word()->isVisibleTo(&led), *c.word != '\0');
        EXPECT_EQ(led.word()->font().pixelSize(), TextStyles::scaled(11));
        // Only the code "REC" in the fixed-width letters; words in the sidebar's own.
        EXPECT_EQ(led.word()->font().fixedPitch(), QString::fromUtf8(c.word) == QStringLiteral("REC"));
        EXPECT_EQ(led.findChild<SidebarMiniWaveform*>() != nullptr, c.indicator == Indicator::levelMeterAndPulsingDot);
        EXPECT_EQ(led.findChild<PulsingDot*>() != nullptr, c.indicator == Indicator::levelMeterAndPulsingDot);
        EXPECT_EQ(led.findChild<TranscribingPulse*>() != nullptr, c.indicator == Indicator::transcribingPulse);
    }
    for (QPalette palette : {Appearance::lightPalette(), Appearance::darkPalette()}) {
        palette.setColor(QPalette::Window, QVColors::sidebarBackground(palette));
        // A little quieter than the hue, as far as it still reads; the word at rest quieter than the grey of
        // secondary text, but still a word to read.
        // A recording is the state not to miss: its red at full strength and still red (faded in the dark
        // appearance, it came out a dusty pink that read as switched off).
        const QColor red = SidebarRecordingLED::colour(WordColour::red, palette);
        EXPECT_DOUBLE_EQ(red.alphaF(), 1.0);
        EXPECT_GT(red.hsvSaturation(), 160) << red.name().toStdString() << " on " << palette.color(QPalette::Window).name().toStdString();
        EXPECT_GE(SidebarRecordingLED::colour(WordColour::purple, palette).alphaF(), 0.69);
        EXPECT_LT(SidebarRecordingLED::colour(WordColour::secondaryFaint, palette).alphaF(),
                  QVColors::tone(QVColors::Tone::secondary, palette).alphaF());
    }
}

// A light for `state` on a column of the sidebar's colour in the current appearance, its bars at a
// voice's level.
struct LightOnSidebar {
    LightOnSidebar(TestViewEnvironment& env, RecordingState state) {
        QPalette colours = QApplication::palette();
        colours.setColor(QPalette::Window, QVColors::sidebarBackground(colours));
        column.setPalette(colours);
        column.setAutoFillBackground(true);
        column.resize(220, 40);
        led = new SidebarRecordingLED(state, env.recorder(), false, env.clock(), &column);
        led->move(10, 5);
        led->resize(led->sizeHint());
        for (SidebarMiniWaveform* bars : led->findChildren<SidebarMiniWaveform*>()) {
            bars->updateBars(0.55);
            bars->finishStep();
        }
    }
    // Where `part` of the light is in a picture of the column.
    QRect pixelsOf(const QImage& shot, const QWidget* part) const {
        return imagePixels(shot, QRect(part->mapTo(&column, QPoint(0, 0)), part->size()));
    }

    QWidget column;
    SidebarRecordingLED* led = nullptr;
};

// Its word ("Not recording", "REC", "Transcribing") reads at 4.5:1 on the sidebar, measured on the drawn
// pixels in both appearances.
TEST(SidebarRecordingLED, TheWordReadsOnTheSidebarInEveryState) {
    TestViewEnvironment env;
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        for (const RecordingState state :
             {RecordingState::idle, RecordingState::recording, RecordingState::transcribing}) {
            LightOnSidebar light(env, state);
            const QImage shot = light.column.grab().toImage();
            EXPECT_GE(strongestContrastOnSurroundings(shot, light.pixelsOf(shot, light.led->word())), 4.5)
                << light.led->word()->text().toStdString() << " in " << look;
        }
    }
    Appearance::apply(QStringLiteral("light"));
}

// The light is read at a glance: its dots and bars stand out from the sidebar at 3:1 in both appearances
// (the resting dot too, and the recording dot at the dim end of its pulse), and all of it, words and
// marks, grows with the desktop font.
TEST(SidebarRecordingLED, ItsMarksStandOutAndGrowWithTheDesktopFont) {
    TestViewEnvironment env;
    const ApplicationFont restore;
    // The indicator's area and the word's pixel size, drawn on the sidebar's column.
    struct Drawn {
        QSize mark;
        int word = 0;
    };
    const auto draw = [&](RecordingState state, const char* look) {
        Appearance::apply(QString::fromLatin1(look));
        LightOnSidebar light(env, state);
        const QImage shot = light.column.grab().toImage();
        QSize marks;
        for (const QWidget* mark : light.led->findChildren<QWidget*>()) {
            if (mark != light.led->word()) {
                marks = marks.expandedTo(mark->size());
                EXPECT_GE(strongestContrastOnSurroundings(shot, light.pixelsOf(shot, mark)), 3.0)
                    << mark->metaObject()->className() << " in " << look << " while " << static_cast<int>(state);
            }
        }
        return Drawn{marks, light.led->word()->font().pixelSize()};
    };
    for (const RecordingState state : {RecordingState::idle, RecordingState::recording, RecordingState::transcribing}) {
        SCOPED_TRACE(static_cast<int>(state));
        ApplicationFont::setPixels(13);
        const Drawn design = draw(state, "light");
        draw(state, "dark");
        ApplicationFont::setPixels(16);
        const Drawn larger = draw(state, "dark");
        EXPECT_GT(larger.mark.width(), design.mark.width());
        EXPECT_GT(larger.mark.height(), design.mark.height());
        EXPECT_GE(design.word, 11) << "a word, not a speck";
        EXPECT_GT(larger.word, design.word);
    }
    Appearance::apply(QStringLiteral("light"));
}

// One red for one recording: the dot beside "REC" once took the dark appearance's pale text red, a soft
// pink beside the word's vivid red. Measured at the dim end of its pulse, where it is palest.
TEST(SidebarRecordingLED, TheRecordingDotIsAsRedAsItsWord) {
    TestViewEnvironment env;
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        Appearance::apply(QString::fromLatin1(look));
        LightOnSidebar light(env, RecordingState::recording);
        const auto* dot = light.led->findChild<PulsingDot*>();
        ASSERT_NE(dot, nullptr);
        const QImage shot = light.column.grab().toImage();
        const QColor centre = shot.pixelColor(light.pixelsOf(shot, dot).center());
        const QColor word = SidebarRecordingLED::colour(SidebarRecordingLED::WordColour::red, light.column.palette());
        EXPECT_NEAR(centre.hsvHue(), word.hsvHue(), 8) << centre.name().toStdString();
        EXPECT_GT(centre.hsvSaturationF(), 0.5) << centre.name().toStdString() << " beside "
                                                << word.name().toStdString();
    }
    Appearance::apply(QStringLiteral("light"));
}

TEST(SidebarMiniWaveform, BarsStayWithinTheirRangeAndFollowTheLevel) {
    const double t = 1'765'000'000.25;
    const auto silent = SidebarMiniWaveform::barHeights(0.0, t);
    for (const qreal height : silent) {
        EXPECT_DOUBLE_EQ(height, 2.0);
    }
    struct Case {
        double level;
        double sameAs;
    };
    // Out-of-range levels draw like the nearest end.
    const Case clamps[] = {{1.7, 1.0}, {-0.3, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    for (const Case& c : clamps) {
        EXPECT_EQ(SidebarMiniWaveform::barHeights(c.level, t), SidebarMiniWaveform::barHeights(c.sameAs, t));
    }
    // Full input sweeps the whole range over a cycle; every bar stays between 2 and 10.
    qreal lowest = 10;
    qreal highest = 2;
    for (int step = 0; step < 100; ++step) {
        for (const qreal height : SidebarMiniWaveform::barHeights(1.0, t + step * 0.01)) {
            EXPECT_GE(height, 2.0);
            EXPECT_LE(height, 10.0);
            lowest = std::min(lowest, height);
            highest = std::max(highest, height);
        }
    }
    EXPECT_LT(lowest, 2.5);
    EXPECT_GT(highest, 9.5);
    // Quiet input is lifted: a quarter of the level gives more than a quarter of the swing.
    const auto quarter = SidebarMiniWaveform::barHeights(0.25, t);
    const auto full = SidebarMiniWaveform::barHeights(1.0, t);
    for (std::size_t i = 0; i < quarter.size(); ++i) {
        EXPECT_GT(quarter[i] - 2.0, 0.25 * (full[i] - 2.0) - 1e-9);
    }
}

TEST(SidebarMiniWaveform, StartsAtRestUntilTheFirstLevelArrives) {
    TestViewEnvironment env;
    SidebarMiniWaveform bars(env.recorder(), env.clock());
    bars.show();
    for (const qreal height : bars.heights()) {
        EXPECT_DOUBLE_EQ(height, 2.0);
    }
    bars.updateBars(1.0);
    bars.finishStep();
    const double now = static_cast<double>(env.clock().wallNow().toMSecsSinceEpoch()) / 1000.0;
    EXPECT_EQ(bars.heights(), SidebarMiniWaveform::barHeights(1.0, now));
}

TEST(SidebarIndicators, AnimateOnlyWhileShown) {
    PulsingDot dot;
    TranscribingPulse pulse;
    EXPECT_FALSE(dot.isAnimating());
    EXPECT_FALSE(pulse.isAnimating());
    dot.show();
    pulse.show();
    EXPECT_TRUE(dot.isAnimating());
    EXPECT_TRUE(pulse.isAnimating());
    runEventLoop(300);
    EXPECT_GT(dot.pulse(), 0.0);
    EXPECT_GT(pulse.scale(), TranscribingPulse::kSmallest);
    EXPECT_LE(pulse.scale(), TranscribingPulse::kLargest);
    dot.hide();
    pulse.hide();
    EXPECT_FALSE(dot.isAnimating());
    EXPECT_FALSE(pulse.isAnimating());
    // Shown again, each starts from its first value.
    dot.show();
    pulse.show();
    EXPECT_DOUBLE_EQ(dot.pulse(), 0.0);
    EXPECT_DOUBLE_EQ(pulse.scale(), TranscribingPulse::kSmallest);
}

TEST(Sidebar, TheLightFollowsTheControllerAndStartsAfresh) {
    TestViewEnvironment env;
    Sidebar sidebar(env.view());
    sidebar.show();
    ASSERT_NE(sidebar.recordingLED(), nullptr);
    EXPECT_EQ(sidebar.recordingLED()->recordingState(), RecordingState::idle);

    env.state().setRecordingState(RecordingState::recording);
    ASSERT_NE(sidebar.recordingLED(), nullptr);
    EXPECT_EQ(sidebar.recordingLED()->recordingState(), RecordingState::recording);
    auto* bars = sidebar.recordingLED()->findChild<SidebarMiniWaveform*>();
    ASSERT_NE(bars, nullptr);
    EXPECT_TRUE(sidebar.recordingLED()->findChild<PulsingDot*>()->isAnimating());

    env.state().setRecordingState(RecordingState::transcribing);
    EXPECT_EQ(sidebar.recordingLED()->word()->text(), QStringLiteral("Transcribing"));
    EXPECT_EQ(sidebar.recordingLED()->findChild<PulsingDot*>(), nullptr);

    // Closing the window stops every animation.
    auto* pulse = sidebar.recordingLED()->findChild<TranscribingPulse*>();
    ASSERT_NE(pulse, nullptr);
    EXPECT_TRUE(pulse->isAnimating());
    sidebar.hide();
    EXPECT_FALSE(pulse->isAnimating());
}

TEST(Sidebar, ListsTheDestinationsAndStepsThroughThemWithTheArrowKeys) {
    TestViewEnvironment env;
    Sidebar sidebar(env.view());
    QList<ViewType> chosen;
    QObject::connect(&sidebar, &Sidebar::viewChosen, [&](ViewType view) { chosen << view; });
    for (const ViewType view : ViewTypes::allCases()) {
        ASSERT_NE(sidebar.row(view), nullptr);
        EXPECT_EQ(sidebar.row(view)->text(), ViewTypes::title(view));
    }
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(sidebar.row(ViewType::dictionary), &down);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(sidebar.row(ViewType::metrics), &up);  // nothing above the first
    sidebar.row(ViewType::models)->click();
    EXPECT_EQ(chosen, (QList<ViewType>{ViewType::settings, ViewType::models}));
    // The window decides what is shown: a click does not check a row by itself.
    EXPECT_TRUE(sidebar.row(ViewType::metrics)->isChecked());
    EXPECT_FALSE(sidebar.row(ViewType::models)->isChecked());
}

TEST(SidebarHeaderLink, NamesTheWebsiteAndStandsAloneWithoutAnIcon) {
    const SidebarHeaderLink withIcon(QImage(72, 72, QImage::Format_ARGB32), Sidebar::kWebsite);
    const SidebarHeaderLink withoutIcon(QImage(), Sidebar::kWebsite);
    EXPECT_EQ(withIcon.toolTip(), QStringLiteral("Open quelvox.com"));
    EXPECT_EQ(withIcon.text(), QStringLiteral("Quelvox"));
    EXPECT_TRUE(withIcon.hasIcon());
    EXPECT_FALSE(withoutIcon.hasIcon());
    EXPECT_EQ(withIcon.sizeHint().width() - withoutIcon.sizeHint().width(), 36 + 8);
    EXPECT_EQ(withIcon.sizeHint().height(), 36 + 20);
}

}  // namespace
