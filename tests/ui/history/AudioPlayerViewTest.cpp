#include "../ApplicationFont.h"
#include "support/ContrastRatio.h"
#include "support/FakeClock.h"
#include "support/Fixtures.h"
#include "support/SpeakerMonitor.h"
#include "ui/UiTestHelpers.h"
#include "ui/common/Appearance.h"
#include "ui/common/TextStyle.h"
#include "ui/history/AudioPlayerView.h"
#include "ui/history/AudioWaveformCanvas.h"

#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

// A player the test moves by hand: it plays nothing, its position is what the test says.
class ScriptedPlayer final : public SoundPlayer {
public:
    explicit ScriptedPlayer(double duration) : m_duration(duration) {}

    AudioHalResult<void> prepareToPlay() override { return {}; }
    AudioHalResult<void> play() override {
        if (m_position >= m_duration) {
            m_position = 0;
        }
        m_playing = true;
        ++plays;
        return {};
    }
    void stop() override { m_playing = false; }
    void rewind() override { m_position = 0; }
    bool isPlaying() const override { return m_playing; }
    void pause() override { m_playing = false; }
    double currentTime() const override { return m_position; }
    void setCurrentTime(double seconds) override { m_position = std::clamp(seconds, 0.0, m_duration); }
    void setVolume(float) override {}
    float volume() const override { return 1.0F; }
    void setNumberOfLoops(int) override {}
    int numberOfLoops() const override { return 0; }
    double duration() const override { return m_duration; }

    // Plays on by `seconds`, stopping at the end as a real player does.
    void elapse(double seconds) {
        if (!m_playing) {
            return;
        }
        m_position = std::min(m_position + seconds, m_duration);
        if (m_position >= m_duration) {
            m_playing = false;
        }
    }

    int plays = 0;

private:
    double m_duration;
    double m_position = 0;
    bool m_playing = false;
};

class AudioPlayerViewTest : public ::testing::Test {
protected:
    // A widget over a scripted player of `duration` seconds, loaded.
    std::unique_ptr<AudioPlayerView> playerOf(double duration, std::vector<float> waveform = {0.5F, 1.0F}) {
        auto view =
            std::make_unique<AudioPlayerView>(QStringLiteral("/recordings/take.wav"), m_clock,
                                              [this, duration, waveform](const QString&, const std::function<bool()>&) {
                                                  auto player = std::make_unique<ScriptedPlayer>(duration);
                                                  m_player = player.get();
                                                  return LoadedRecording{std::move(player), waveform};
                                              });
        view->resize(400, 120);
        view->show();
        EXPECT_TRUE(waitUntil([&] { return view->hasPlayer(); }));
        return view;
    }

    // The poll reads the player every 50 ms of the clock.
    void play(double seconds) {
        for (int step = 0; step < static_cast<int>(seconds / 0.05 + 0.5); ++step) {
            m_player->elapse(0.05);
            m_clock.advanceSeconds(0.05);
        }
    }

    static QString symbolOf(const AudioPlayerView& view) {
        return view.playButton()->property("symbolName").toString();
    }

    FakeClock m_clock;
    ScriptedPlayer* m_player = nullptr;
};

TEST_F(AudioPlayerViewTest, PlaysPausesAndFollowsThePosition) {
    auto view = playerOf(61.0);
    EXPECT_EQ(view->totalLabel()->text(), QStringLiteral("1:01"));
    EXPECT_EQ(view->elapsedLabel()->text(), QStringLiteral("0:00"));
    EXPECT_EQ(symbolOf(*view), QStringLiteral("play.circle.fill"));
    EXPECT_FALSE(view->isPolling()) << "nothing runs while paused";

    view->playButton()->click();
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(symbolOf(*view), QStringLiteral("pause.circle.fill"));
    play(59.95);
    EXPECT_EQ(view->elapsedLabel()->text(), QStringLiteral("0:59"));
    EXPECT_NEAR(view->canvas()->progress(), 59.95 / 61.0, 1e-3);

    view->playButton()->click();
    EXPECT_FALSE(view->isPlaying());
    EXPECT_FALSE(m_player->isPlaying());
    EXPECT_FALSE(view->isPolling());
    m_clock.advanceSeconds(5);
    EXPECT_EQ(view->elapsedLabel()->text(), QStringLiteral("0:59"));

    // Resumed away from the end, it goes on from where it was.
    view->playButton()->click();
    EXPECT_NEAR(m_player->currentTime(), 59.95, 1e-9);
    // Played out: the button returns to play and everything rewinds.
    play(1.1);
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(symbolOf(*view), QStringLiteral("play.circle.fill"));
    EXPECT_EQ(view->currentTime(), 0.0);
    EXPECT_EQ(m_player->currentTime(), 0.0);
    EXPECT_FALSE(view->isPolling());
}

TEST_F(AudioPlayerViewTest, PlayNearTheEndStartsOver) {
    const struct {
        double position;
        double expectedStart;
    } cases[] = {{9.95, 0.0}, {10.0, 0.0}, {9.85, 9.85}, {4.0, 4.0}};
    for (const auto& c : cases) {
        auto view = playerOf(10.0);
        view->seek(c.position / 10.0);
        view->endSeek();
        view->togglePlayback();
        EXPECT_NEAR(m_player->currentTime(), c.expectedStart, 1e-9) << c.position;
        EXPECT_TRUE(view->isPlaying());
    }
}

// Seeking moves the position, never the play state; during a drag the poll leaves the label alone.
TEST_F(AudioPlayerViewTest, SeekingMovesThePositionOnly) {
    auto view = playerOf(20.0);
    AudioWaveformCanvas* canvas = view->canvas();
    const auto mouse = [canvas](QEvent::Type type, double x) {
        QMouseEvent event(type, QPointF(x, 10), canvas->mapToGlobal(QPointF(x, 10)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &event);
    };
    const double width = canvas->width();

    // Paused: a click without movement seeks to the clicked point.
    mouse(QEvent::MouseButtonPress, width / 4);
    mouse(QEvent::MouseButtonRelease, width / 4);
    EXPECT_NEAR(view->currentTime(), 5.0, 0.05);
    EXPECT_NEAR(m_player->currentTime(), 5.0, 0.05);
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(view->elapsedLabel()->text(), QStringLiteral("0:05"));

    // Dragging past either edge seeks to the start or the end.
    mouse(QEvent::MouseButtonPress, width / 2);
    mouse(QEvent::MouseMove, width * 3);
    EXPECT_EQ(view->currentTime(), 20.0);
    mouse(QEvent::MouseMove, -50);
    EXPECT_EQ(view->currentTime(), 0.0);

    // Playing while the drag is held: the player moves on, the label stays where the pointer put it.
    mouse(QEvent::MouseMove, width / 2);
    view->togglePlayback();
    play(1.0);
    EXPECT_NEAR(view->currentTime(), 10.0, 0.05);
    EXPECT_TRUE(view->isDragging());
    mouse(QEvent::MouseButtonRelease, width / 2);
    play(1.0);
    EXPECT_NEAR(view->currentTime(), 12.0, 0.06);
    EXPECT_TRUE(view->isPlaying());
}

// A file that cannot be decoded leaves no player, and the widget says so in place of a waveform and a
// play button that would do nothing.
TEST_F(AudioPlayerViewTest, AnUnreadableFileSaysSoInPlaceOfThePlayer) {
    AudioPlayerView view(QStringLiteral("/nowhere.wav"), m_clock,
                         [](const QString&, const std::function<bool()>&) { return LoadedRecording{}; });
    bool loaded = false;
    QObject::connect(&view, &AudioPlayerView::loaded, [&loaded] { loaded = true; });
    view.show();
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    EXPECT_FALSE(view.hasPlayer());
    view.playButton()->click();
    EXPECT_FALSE(view.isPlaying());
    view.seek(0.7);
    EXPECT_EQ(view.currentTime(), 0.0);
    EXPECT_EQ(view.totalLabel()->text(), QStringLiteral("0:00"));
    EXPECT_TRUE(view.canvas()->samples().empty());
    EXPECT_TRUE(view.isUnreadable());
    EXPECT_FALSE(view.canvas()->isVisibleTo(&view));
    EXPECT_FALSE(view.playButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.totalLabel()->isVisibleTo(&view));
    EXPECT_TRUE(view.unreadableNote()->isVisibleTo(&view));
}

// The times and the play button grow with the desktop's font: the times are as large as the page's other
// small print (the unreadable note's callout is a size above it), at the designed font and a larger one.
TEST_F(AudioPlayerViewTest, TheTimesAndThePlayButtonGrowWithTheFont) {
    const auto measure = [this] {
        AudioPlayerView view(QStringLiteral("/nowhere.wav"), m_clock,
                             [](const QString&, const std::function<bool()>&) { return LoadedRecording{}; });
        return std::tuple{QFontInfo(view.totalLabel()->font()).pixelSize(),
                          QFontInfo(TextStyles::font(TextStyle::caption)).pixelSize(),
                          view.playButton()->iconSize().height()};
    };
    ApplicationFont font;
    const auto [designedTimes, designedCaption, designedButton] = measure();
    EXPECT_GE(designedTimes, designedCaption);
    ApplicationFont::setPixels(20);
    const auto [grownTimes, grownCaption, grownButton] = measure();
    EXPECT_GE(grownTimes, grownCaption);
    EXPECT_GT(grownTimes, designedTimes);
    EXPECT_GT(grownButton, designedButton);
}

TEST_F(AudioPlayerViewTest, LeavingTheScreenStopsTheSound) {
    auto view = playerOf(30.0);
    view->togglePlayback();
    play(0.5);
    ASSERT_TRUE(m_player->isPlaying());
    view->hide();
    EXPECT_FALSE(view->hasPlayer()) << "the player and its sound are gone";
    EXPECT_FALSE(view->isPlaying());
    EXPECT_FALSE(view->isPolling());

    // Shown again, it reads the recording afresh, from the start.
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->hasPlayer(); }));
    EXPECT_EQ(view->currentTime(), 0.0);
}

// Bars per the canvas's geometry: whole pixels, played up to the progress.
TEST(AudioWaveformCanvas, DrawsPlayedBarsInWholePixels) {
    AudioWaveformCanvas canvas;
    canvas.resize(301, AudioWaveformCanvas::kHeight);
    canvas.setSamples({0.0F, 0.5F, 1.0F, 0.25F}, false);
    // A pitch of 75 with a gap of 2; heights 2 (the minimum), 28.8 and 57.6 rounded to the canvas's parity.
    ASSERT_EQ(canvas.barCount(), 4U);
    EXPECT_EQ(canvas.barRect(1), QRect(75, 17, 73, 30));
    EXPECT_EQ(canvas.barRect(0).height(), 2);
    EXPECT_EQ(canvas.barRect(2), QRect(150, 3, 73, 58));

    const struct {
        double progress;
        std::vector<bool> played;
    } cases[] = {{0.0, {true, false, false, false}},
                 {0.5, {true, true, true, false}},
                 {0.74, {true, true, true, false}},
                 {1.0, {true, true, true, true}}};
    for (const auto& c : cases) {
        canvas.setProgress(c.progress);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(canvas.isPlayed(i), c.played[i]) << c.progress << " bar " << i;
        }
    }
}

// 150 samples at any width: bars of at least two pixels, one pitch apart, filling the row and never
// running past it; where they are too many, neighbours share a bar and the loudest of them counts.
TEST(AudioWaveformCanvas, AnyWidthGetsEvenlySpacedBarsThatFit) {
    std::vector<float> samples(150, 0.1F);
    samples[75] = 1.0F;
    AudioWaveformCanvas canvas;
    canvas.setSamples(samples, false);
    for (const int width : {100, 280, 449, 450, 470, 700}) {
        SCOPED_TRACE(width);
        canvas.resize(width, AudioWaveformCanvas::kHeight);
        const std::size_t bars = canvas.barCount();
        ASSERT_GT(bars, 1U);
        const int pitch = canvas.barRect(1).left() - canvas.barRect(0).left();
        float loudest = 0;
        for (std::size_t i = 0; i < bars; ++i) {
            const QRect bar = canvas.barRect(i);
            EXPECT_EQ(bar.left(), static_cast<int>(i) * pitch);
            EXPECT_GE(bar.width(), 2);
            EXPECT_LE(bar.right(), width - 1);
            loudest = std::max(loudest, canvas.barValue(i));
        }
        EXPECT_GE(canvas.barRect(bars - 1).right(), width - pitch - 1) << "the row reaches across";
        EXPECT_EQ(loudest, 1.0F) << "the loudest sample keeps its bar";
    }
}

// Unplayed bars are found on the player's plate at 3:1, in both appearances.
TEST(AudioWaveformCanvas, UnplayedBarsStandOutFromThePlate) {
    for (const char* look : {"light", "dark"}) {
        Appearance::apply(QString::fromLatin1(look));
        AudioWaveformCanvas canvas;
        canvas.resize(300, AudioWaveformCanvas::kHeight);
        canvas.setSamples(std::vector<float>(150, 0.8F), false);
        canvas.setProgress(0.25);
        const QColor plate = canvas.palette().color(QPalette::Base);
        QImage image(canvas.size(), QImage::Format_ARGB32);
        image.fill(plate);
        canvas.render(&image, {}, {}, QWidget::DrawChildren);
        const QRect unplayed = canvas.barRect(canvas.barCount() - 2);
        EXPECT_GE(contrastRatio(image.pixelColor(unplayed.center()), plate), 3.0) << look;
    }
    Appearance::apply(QStringLiteral("light"));
}

// The real thing: the recording decoded and played through the session's sound server reaches the
// speaker.
TEST(AudioPlayerViewPlayback, TheRecordingIsHeardOnTheSpeaker) {
    ASSERT_FALSE(qgetenv("QUELVOX_TEST_SPEAKER_SINK").isEmpty()) << "run inside scripts/test-session";
    SpeakerMonitor monitor;
    ASSERT_TRUE(monitor.isRecording());
    ASSERT_LT(monitor.loudestOver(0.1), SpeakerMonitor::kSilent);

    ASSERT_FIXTURE(jfk, "speech/jfk.wav");
    FakeClock clock;
    AudioPlayerView view(jfk, clock);
    view.resize(400, 120);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.hasPlayer(); }, 10000));
    EXPECT_NEAR(view.duration(), 11.0, 0.1);
    EXPECT_EQ(view.canvas()->samples().size(), static_cast<std::size_t>(AudioPlayerView::kBarCount));

    const std::size_t before = monitor.mark();
    view.togglePlayback();
    EXPECT_TRUE(monitor.waitForAudible(before));
    view.togglePlayback();
    monitor.loudestOver(0.15);
    EXPECT_LT(monitor.loudestOver(0.2), SpeakerMonitor::kSilent) << "paused means silent";
}

}  // namespace
