/*
 * Checks the recorder from start to finished file: what it writes, what it tells the user, and
 * when it holds or releases the microphone. The fixture builds a recorder on fakes, and its
 * listeners collect notes, toasts, media calls and toggle requests for the tests to compare. Audio
 * enters through deliver() and timers move through advance(), so a new level shows only after
 * both. Work handed to the set-up queue needs settle() before its results are read. The quit test
 * alone feeds audio from a second thread in real time.
 */
#include "audio/Recorder.h"

#include "AudioTestFiles.h"
#include "FakeAudioHal.h"
#include "audio/AudioDeviceManager.h"
#include "audio/MediaPauseHook.h"
#include "audio/OutputMuteHook.h"
#include "audio/ToastPresenter.h"
#include "audio/WavFileRepair.h"
#include "core/AppNotifications.h"
#include "core/NotificationManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/SmallTmpfs.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

// The recorder's rules, driven deterministically: a fake sound server whose blocks the test hands in,
// a fake clock for every timed rule, the real set-up thread and the real engine.

namespace {

using namespace std::chrono_literals;

// One test fills a small disk of its own (see SmallTmpfs).
[[maybe_unused]] const bool privateMounts = SmallTmpfs::enterPrivateMountNamespace();

// The tests also spell these ids out as text: the remembered microphone is stored as "5" or "7",
// so changing a number here means changing those expectations.
constexpr std::uint32_t kUsbMic = 5;
constexpr std::uint32_t kBuiltInIndex = 7;

// One notification as the user would have seen it. The time is the fake clock's, so tests can
// subtract the start of a recording from it and compare exact durations.
struct Note {
    QString title;
    NotificationType type;
    Clock::Instant at;
};

struct Toast {
    QString message;
    NotificationType type;
    double seconds;
};

class ShownToasts final : public ToastPresenter {
public:
    void show(const QString& message, NotificationType type, double seconds) override {
        shown.push_back({message, type, seconds});
    }
    std::vector<Toast> shown;
};

// Media pause and output mute in one, logging the calls in the order they came.
class RecordingMedia final : public MediaPauseHook, public OutputMuteHook {
public:
    QCoro::Task<> pauseMedia() override { return record("pause"); }
    QCoro::Task<> resumeMedia() override { return record("resume"); }
    QCoro::Task<> muteSystemAudio() override { return record("mute"); }
    QCoro::Task<> unmuteSystemAudio() override { return record("unmute"); }
    std::vector<std::string> calls;

private:
    // A QCoro task runs as soon as it is called, up to its first suspension, so the call is logged
    // even if the caller never awaits it, and the log keeps the order of the calls.
    QCoro::Task<> record(const char* call) {
        calls.emplace_back(call);
        co_return;
    }
};

// A block of `frames` samples of constant amplitude; −30 dB is 10^(−1.5).
std::vector<float> tone(float amplitude, std::size_t frames = 160) {
    return std::vector<float>(frames, amplitude);
}

// Inverse of 20·log10(amplitude): −20 dB gives 0.1, and −59 dB gives about 0.0011.
float amplitudeAt(float decibels) {
    return std::pow(10.0F, decibels / 20.0F);
}

class RecorderTest : public ::testing::Test {
protected:
    // The recorder gets m_media twice because that one object serves as both the pause hook and
    // the mute hook; this is what puts both kinds of call into a single ordered log.
    RecorderTest()
        : m_defaults(m_dir.filePath(QStringLiteral("defaults.json"))),
          m_notes(m_clock),
          m_devices(makeDevices()),
          m_recorder(std::make_unique<Recorder>(Recorder::Services{m_hal, *m_devices, m_clock, m_defaults, m_center,
                                                                   m_notes, m_toasts, m_media, m_media})) {
        // A note is recorded when a title appears, with "info" as a provisional type; a cleared
        // title adds nothing. The listener below then corrects the type of the newest note, so the
        // title signal has to come before the type signal.
        QObject::connect(&m_notes, &NotificationManager::currentTitleChanged, [this] {
            if (m_notes.currentTitle()) {
                m_shownNotes.push_back({*m_notes.currentTitle(), NotificationType::info, m_clock.monotonicNow()});
            }
        });
        QObject::connect(&m_notes, &NotificationManager::currentTypeChanged, [this] {
            if (!m_shownNotes.empty() && m_notes.currentType()) {
                m_shownNotes.back().type = *m_notes.currentType();
            }
        });
        m_center.addObserver(AppNotifications::toggleMiniRecorder, nullptr,
                             [this](const Notification&) { ++m_toggles; });
    }

    // Runs inside the member initializers, so it may use only members declared above m_devices.
    // The sources are added before the manager is built, and the USB microphone is made the
    // default so that a plain start records from it.
    std::unique_ptr<AudioDeviceManager> makeDevices() {
        m_hal.addSource(kUsbMic, QStringLiteral("usb-mic"), QStringLiteral("USB Mic"));
        m_hal.addSource(kBuiltInIndex, QStringLiteral("builtin-mic"), QStringLiteral("Built-in Microphone"), true);
        m_hal.defaultSourceId = kUsbMic;
        return std::make_unique<AudioDeviceManager>(
            AudioDeviceManager::Services{m_hal, m_defaults, m_center, m_toasts});
    }

    QString file(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Nothing when the recording started.
    std::optional<Recorder::RecorderError> start(const QString& path) {
        const auto started = QCoro::waitFor(m_recorder->startRecording(path));
        return started ? std::nullopt : std::optional<Recorder::RecorderError>(started.error());
    }
    // Lets the set-up queue finish what it was given and its answers reach the main thread.
    void settle() {
        // The order matters: draining first lets the queue post its answers, and flushing then
        // runs them here. The other way round, the answers would still be waiting when a test
        // looks at the result.
        QCoro::waitFor(m_recorder->drainSetupQueue());
        FakeClock::flushQueuedWork();
    }
    // The full ending for tests that look at what remains after a stop: request it, wait for the
    // file, then let the queue and its answers finish, so that stream counts and standby state
    // have settled.
    void stopAndFinalize() {
        m_recorder->stopRecording();
        QCoro::waitFor(m_recorder->waitForRecordingFinalized());
        settle();
    }
    std::vector<QString> noteTitles() const {
        std::vector<QString> titles;
        for (const Note& note : m_shownNotes) {
            titles.push_back(note.title);
        }
        return titles;
    }
    // Picks out the silence warnings by their title and, on the way, checks that each was shown as
    // a warning. An empty result means that no such note was recorded since m_shownNotes was last
    // cleared.
    std::vector<Clock::Instant> noAudioNoteTimes() const {
        std::vector<Clock::Instant> times;
        for (const Note& note : m_shownNotes) {
            if (note.title == QLatin1String("No Audio Detected")) {
                EXPECT_EQ(note.type, NotificationType::warning);
                times.push_back(note.at);
            }
        }
        return times;
    }

    // Declaration order is construction order, and destruction runs backwards: the services come
    // before the device manager, and the manager before the recorder, because the later ones hold
    // references to the earlier. Moving m_recorder up would hand it services that do not exist
    // yet.
    QTemporaryDir m_dir;
    FakeClock m_clock;
    FakeAudioHal m_hal;
    UserDefaults m_defaults;
    NotificationCenter m_center;
    NotificationManager m_notes;
    ShownToasts m_toasts;
    RecordingMedia m_media;
    std::unique_ptr<AudioDeviceManager> m_devices;
    // Held by pointer so that a test can destroy the recorder in the middle of a recording while
    // its services live on.
    std::unique_ptr<Recorder> m_recorder;
    std::vector<Note> m_shownNotes;
    // Counts the requests to toggle the recorder window. The observer does nothing else, so a
    // recording that asks to be ended goes on here until the test stops it.
    int m_toggles = 0;
};

// The steps build on each other: one recorder and one defaults file serve them all, so each start
// is compared with the microphone the step before it stored. Reordering them changes the expected
// notes.
TEST_F(RecorderTest, NamesTheMicrophoneWhenItDiffersFromTheLastOne) {
    struct Step {
        const char* what;
        std::function<void(FakeAudioHal&)> change;
        std::vector<QString> notes;
        QString stored;
    };
    const Step steps[] = {
        {"first start ever", [](FakeAudioHal&) {}, {QStringLiteral("Using: USB Mic")}, QStringLiteral("5")},
        {"same microphone again", [](FakeAudioHal&) {}, {}, QStringLiteral("5")},
        {"the default changed",
         [](FakeAudioHal& hal) { hal.defaultSourceId = kBuiltInIndex; },
         {QStringLiteral("Using: Built-in Microphone")},
         QStringLiteral("7")},
        // Known to the server but not (yet) to the device list: no name to show, still remembered.
        {"a microphone the list does not have yet",
         [](FakeAudioHal& hal) {
             hal.addSource(9, QStringLiteral("late"), QStringLiteral("Late Mic"));
             // The device list is not reloaded after the source is added, which is what leaves the
             // list without a name for id 9.
             hal.defaultSourceId = 9;
         },
         {},
         QStringLiteral("9")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(m_hal);
        m_shownNotes.clear();
        ASSERT_FALSE(start(file("take.wav")));
        stopAndFinalize();
        EXPECT_EQ(noteTitles(), step.notes);
        EXPECT_EQ(m_defaults.string(QString::fromLatin1(Recorder::kLastUsedMicrophoneKey)), step.stored);
    }
}

// Each refusal comes from starting the stream. The error kind decides the reported cause, and
// afterwards no file, open stream, level or active-recording flag may be left over.
TEST_F(RecorderTest, AFailedStartIsReportedByCauseAndPausesNothing) {
    struct Case {
        const char* name;
        AudioHalError refusal;
        Recorder::RecorderError expected;
    };
    const Case cases[] = {
        {"the server refuses", AudioHalError{AudioHalError::Kind::operationFailed, 3},
         Recorder::RecorderError::couldNotStartRecording},
        {"the server does not answer", AudioHalError{AudioHalError::Kind::serviceNotResponding, 6},
         Recorder::RecorderError::audioServiceStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned by index so that the second case replaces the first one's refusal; an insertion
        // would keep the old entry, and the wrong cause would be tested.
        m_hal.startFailures[kUsbMic] = c.refusal;
        m_media.calls.clear();
        const QString path = file("failed.wav");

        EXPECT_EQ(start(path), c.expected);
        QCoro::waitFor(m_recorder->waitForRecordingFinalized());
        settle();
        EXPECT_EQ(m_recorder->audioMeter(), AudioMeter{});
        // A failed start still runs the restoring half, unmute and then resume, although nothing
        // was paused or muted before it.
        EXPECT_EQ(m_media.calls, (std::vector<std::string>{"unmute", "resume"}));
        EXPECT_FALSE(m_devices->isRecordingActive());
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(m_hal.openStreamCount(kUsbMic), 0) << "the microphone is released";
        // Twenty seconds carries the clock past both silence checks, at 5 and 17 seconds, so a
        // check left running by the failed start would show up as a note.
        m_clock.advance(20s);
        EXPECT_TRUE(noAudioNoteTimes().empty());
    }
}

// Media is paused before the output is muted, and unmuted before it resumes. The first check runs
// with no settle(), so both calls must have been made by the time the start returns.
TEST_F(RecorderTest, PausesAndMutesAfterAStartAndRestoresInReverseAfterTheStop) {
    ASSERT_FALSE(start(file("take.wav")));
    EXPECT_EQ(m_media.calls, (std::vector<std::string>{"pause", "mute"}));
    EXPECT_TRUE(m_devices->isRecordingActive());
    stopAndFinalize();
    EXPECT_EQ(m_media.calls, (std::vector<std::string>{"pause", "mute", "unmute", "resume"}));
    EXPECT_FALSE(m_devices->isRecordingActive());
}

TEST_F(RecorderTest, AStopThatOvertakesItsStartLeavesMediaPlayingAndRunsNoChecks) {
    auto starting = m_recorder->startRecording(file("quick.wav"));
    // Called before the start has been awaited, so the stop reaches the recorder while the start
    // is still under way. The start must still report success and leave a readable file, but skip
    // the pause, the mute and the silence checks.
    m_recorder->stopRecording();
    EXPECT_TRUE(QCoro::waitFor(starting).ok());
    QCoro::waitFor(m_recorder->waitForRecordingFinalized());
    settle();
    EXPECT_EQ(m_media.calls, (std::vector<std::string>{"unmute", "resume"}));
    m_clock.advance(20s);
    EXPECT_TRUE(noAudioNoteTimes().empty());
    EXPECT_EQ(WavFileRepair::inspect(file("quick.wav")).status, WavFileRepair::Status::intact);
}

// A quiet recording (the recording key before it is known not to be part of a shortcut) records at once,
// but shows no level, names no microphone, and pauses and mutes nothing until it is announced; stopped
// unannounced, it has nothing to restore either.
TEST_F(RecorderTest, AQuietRecordingTouchesNothingUntilAnnounced) {
    const QString path = file("quiet.wav");
    ASSERT_TRUE(QCoro::waitFor(m_recorder->startRecording(path, {}, Recorder::Announcement::later)).ok());
    // deliver() answers 1 when the recorder's stream took the block and 0 when no open stream did,
    // so asserting 1 also proves that the quiet recording has opened its microphone.
    ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.25F, 300)), 1);
    m_clock.advance(100ms);
    EXPECT_EQ(m_recorder->audioMeter(), AudioMeter{});
    EXPECT_TRUE(m_media.calls.empty());
    EXPECT_TRUE(noteTitles().empty());

    m_recorder->announceRecording();
    EXPECT_EQ(m_media.calls, (std::vector<std::string>{"pause", "mute"}));
    EXPECT_EQ(noteTitles(), std::vector<QString>{QStringLiteral("Using: USB Mic")});
    // A second block is needed for a level after the announcement. Its 200 frames join the 300
    // from before, which gives the 500 samples expected in the file.
    ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.25F, 200)), 1);
    m_clock.advance(17ms);
    // An amplitude of 0.25 is about −12 dB, well above the −30 dB that reads as 0.5 on this meter.
    EXPECT_GT(m_recorder->audioMeter().averagePower, 0.5);
    stopAndFinalize();
    EXPECT_EQ(m_media.calls, (std::vector<std::string>{"pause", "mute", "unmute", "resume"}));
    EXPECT_EQ(AudioTestFiles::soxSamples(path).size(), 500U) << "what came before the announcement is kept";

    // Emptied so that the last checks speak only of the second recording, which is stopped without
    // ever being announced and so must log no unmute or resume.
    m_media.calls.clear();
    ASSERT_TRUE(
        QCoro::waitFor(m_recorder->startRecording(file("dropped.wav"), {}, Recorder::Announcement::later)).ok());
    m_clock.advance(1s);
    stopAndFinalize();
    m_clock.advance(2s);
    EXPECT_TRUE(m_media.calls.empty());
    EXPECT_EQ(m_hal.openStreamCount(kUsbMic), 0);
}

// The recording file cannot be made: the cause is the Recordings folder (a file in its place, a
// read-only disk) or a full disk, never the microphone.
TEST_F(RecorderTest, AStartWithoutItsFileNamesTheFolderOrTheDisk) {
    // An ordinary file takes the folder's name, so nothing can be created beneath it. The
    // "Missing" case below has no folder at all, and the start is expected to report that too
    // rather than create it.
    QFile blocker(file("Recordings"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(start(file("Recordings/A.wav")), Recorder::RecorderError::recordingsFolderUnusable);
    EXPECT_EQ(start(file("Missing/A.wav")), Recorder::RecorderError::recordingsFolderUnusable);

    SmallTmpfs disk(64 * 1024);
    if (!disk.available()) {
        GTEST_SKIP() << "no small disk to fill: " << disk.whyNot().toStdString();
    }
    ASSERT_TRUE(disk.fill(0));
    EXPECT_EQ(start(disk.filePath(QStringLiteral("B.wav"))), Recorder::RecorderError::diskFull);
    // Room is made again before the disk turns read-only; on a disk still full, the refusal could
    // have come from the lack of space instead.
    disk.unfill();
    ASSERT_TRUE(disk.makeReadOnly());
    EXPECT_EQ(start(disk.filePath(QStringLiteral("C.wav"))), Recorder::RecorderError::recordingsFolderUnusable);
    QCoro::waitFor(m_recorder->waitForRecordingFinalized());
    settle();
    EXPECT_EQ(m_hal.openStreamCount(kUsbMic), 0) << "the microphone is released";
}

// Follows one level through the meter. The idle flicker is a random draw, so only its range and
// the ratio of peak to average are fixed: a draw of 0.02 comes with a peak of 0.026.
TEST_F(RecorderTest, PublishesTheLevelEvery17MillisecondsWhileRecordingAndZeroAfter) {
    ASSERT_FALSE(start(file("take.wav")));
    // Nothing measured yet: the faint flicker, its peak 1.3 times the same draw.
    const AudioMeter idle = m_recorder->audioMeter();
    EXPECT_GE(idle.averagePower, 0.01);
    EXPECT_LE(idle.averagePower, 0.04);
    EXPECT_NEAR(idle.peakPower, 1.3 * idle.averagePower, 1e-12);

    ASSERT_EQ(m_hal.deliver(kUsbMic, tone(amplitudeAt(-30.0F))), 1);
    // Stops one millisecond short of the refresh, so the new block must not show yet; the next
    // millisecond completes the 17 and brings the level to 0.5.
    m_clock.advance(16ms);
    EXPECT_LT(m_recorder->audioMeter().averagePower, 0.05) << "not before the next refresh";
    m_clock.advance(1ms);
    EXPECT_NEAR(m_recorder->audioMeter().averagePower, 0.5, 1e-4);
    EXPECT_NEAR(m_recorder->audioMeter().peakPower, 0.5, 1e-4);

    m_recorder->stopRecording();
    // Read with no clock movement in between: the stop itself sets the meter to zero instead of
    // leaving that to the next refresh.
    EXPECT_EQ(m_recorder->audioMeter(), AudioMeter{});
    m_clock.advance(1s);
    EXPECT_EQ(m_recorder->audioMeter(), AudioMeter{}) << "no refresh after the stop";
    QCoro::waitFor(m_recorder->waitForRecordingFinalized());
}

// Two checks per recording, each warning only if nothing audible has been heard up to then. A
// sound at 9 s comes too late for the check at 5 s but cancels the one at 17 s, which leaves {5s}.
TEST_F(RecorderTest, WarnsOfSilenceFiveAndSeventeenSecondsAfterTheStart) {
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> soundAt;
        // Read only when soundAt is set; the 0.0 in the silent cases is a filler, not a level.
        float soundDb;
        std::optional<std::chrono::milliseconds> stopAt;
        std::vector<Clock::Duration> warnings;  // after the start
    };
    const Case cases[] = {
        {"silence throughout", std::nullopt, 0.0F, std::nullopt, {5s, 17s}},
        {"speech before the first check", 1000ms, -20.0F, std::nullopt, {}},
        {"speech between the checks", 9000ms, -20.0F, std::nullopt, {5s}},
        {"barely audible counts", 1000ms, -59.0F, std::nullopt, {}},
        {"below the threshold does not", 1000ms, -59.5F, std::nullopt, {5s, 17s}},
        {"stopped within five seconds", std::nullopt, 0.0F, 4000ms, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_shownNotes.clear();
        ASSERT_FALSE(start(file("silence.wav")));
        const Clock::Instant began = m_clock.monotonicNow();
        // Not the level of a previous case: a fresh, silent block first.
        ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.0F)), 1);
        if (c.soundAt) {
            m_clock.advance(*c.soundAt);
            ASSERT_EQ(m_hal.deliver(kUsbMic, tone(amplitudeAt(c.soundDb))), 1);
            // The sound lasts just one meter refresh before silence returns. With sound at 1000 ms
            // the level is down again long before 5 s, so a missing warning shows that the
            // recorder remembers having heard something.
            m_clock.advance(17ms);
            ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.0F)), 1);
        }
        if (c.stopAt) {
            // Advances by what is left until the wanted moment, since the sound above may already
            // have moved the clock. The same sum below brings each case to 30 s after its start,
            // past both checks.
            m_clock.advance(began + *c.stopAt - m_clock.monotonicNow());
            m_recorder->stopRecording();
        }
        m_clock.advance(began + 30s - m_clock.monotonicNow());

        std::vector<Clock::Duration> warnings;
        for (const Clock::Instant at : noAudioNoteTimes()) {
            warnings.push_back(at - began);
        }
        EXPECT_EQ(warnings, c.warnings);
        stopAndFinalize();
    }
}

// The first change starts the 200 ms, and the second, at 150 ms, neither restarts nor repeats it:
// 150 + 49 leaves the count at 0, and one more millisecond makes it 1. A restarted wait would have
// ended only at 350 ms.
TEST_F(RecorderTest, ADeviceChangeWhileRecordingEndsTheDictationOnce200MillisecondsLater) {
    m_center.post(AudioDeviceManager::kDeviceChangedNotification);
    m_clock.advance(1s);
    EXPECT_EQ(m_toggles, 0) << "nothing records";

    ASSERT_FALSE(start(file("take.wav")));
    m_center.post(AudioDeviceManager::kDeviceChangedNotification);
    m_clock.advance(150ms);
    m_center.post(AudioDeviceManager::kDeviceChangedNotification);  // within the 200 ms: dropped
    m_clock.advance(49ms);
    EXPECT_EQ(m_toggles, 0);
    m_clock.advance(1ms);
    EXPECT_EQ(m_toggles, 1);
    m_clock.advance(1s);
    EXPECT_EQ(m_toggles, 1);
    stopAndFinalize();
}

// A disk that fills up mid-recording: what was written stays a complete recording, the user is told
// why the recording ended, and the dictation ends with it, once.
TEST_F(RecorderTest, AFullDiskEndsTheRecordingWithWhatItHoldsAndSaysSo) {
    SmallTmpfs disk(64 * 1024);
    if (!disk.available()) {
        GTEST_SKIP() << "no small disk to fill: " << disk.whyNot().toStdString();
    }
    const QString path = disk.filePath(QStringLiteral("full.wav"));
    ASSERT_FALSE(start(path));
    // Leaves 16 KiB free. The ten blocks below hold 16000 frames of two bytes, 32000 bytes in all,
    // so the disk runs out partway through.
    ASSERT_TRUE(disk.fill(16 * 1024));
    for (int block = 0; block < 10; ++block) {
        ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.25F, 1600)), 1);
    }
    // One refresh is enough for the main thread to learn of the failed write, show the toast and
    // ask for the toggle.
    m_clock.advance(Recorder::kMeterRefreshInterval);
    EXPECT_EQ(m_toggles, 1);
    ASSERT_EQ(m_toasts.shown.size(), 1U);
    EXPECT_EQ(m_toasts.shown[0].message, QStringLiteral("Not enough disk space: the recording stopped early."));
    EXPECT_EQ(m_toasts.shown[0].type, NotificationType::error);
    // More audio after the failure must bring neither a second toast nor a second toggle. The
    // result is not checked, because whether the stream still takes blocks is not the point here.
    m_hal.deliver(kUsbMic, tone(0.25F, 1600));
    m_clock.advance(Recorder::kMeterRefreshInterval * 10);
    EXPECT_EQ(m_toggles, 1);
    EXPECT_EQ(m_toasts.shown.size(), 1U);

    stopAndFinalize();
    const auto kept = WavFileRepair::inspect(path);
    EXPECT_EQ(kept.status, WavFileRepair::Status::intact);
    EXPECT_GT(kept.frameCount, 0U);
    // Some frames but fewer than the 16000 delivered: the file was cut short and yet passes as an
    // intact recording.
    EXPECT_LT(kept.frameCount, 16000U);
    // Whoever tells the user more about this dictation (its entry the full disk does not take either)
    // learns that it was cut short, and says it again.
    EXPECT_TRUE(m_recorder->stoppedForFullDisk());

    // The next recording, with room again, is told nothing.
    disk.unfill();
    ASSERT_FALSE(start(disk.filePath(QStringLiteral("next.wav"))));
    EXPECT_FALSE(m_recorder->stoppedForFullDisk()) << "about the recording before";
    ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.25F, 1600)), 1);
    m_clock.advance(Recorder::kMeterRefreshInterval * 2);
    EXPECT_EQ(m_toggles, 1);
    EXPECT_EQ(m_toasts.shown.size(), 1U);
    stopAndFinalize();
    EXPECT_FALSE(m_recorder->stoppedForFullDisk());
}

// The two microphones get tones of opposite sign, so the file shows which one each end came from:
// 1000 frames at 0.25 and then 500 at −0.5.
TEST_F(RecorderTest, ASwitchRequestMovesTheRecordingToTheNewMicrophoneInTheSameFile) {
    const QString path = file("switched.wav");
    ASSERT_FALSE(start(path));
    ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.25F, 1000)), 1);
    m_shownNotes.clear();

    // Requests that carry no usable device id change nothing.
    const std::size_t opened = m_hal.openedSources.size();
    // In turn: no id at all, an id given as text instead of a number, and a negative id. None of
    // them may open another stream, hence the count taken before the loop.
    for (const QVariantMap& userInfo :
         {QVariantMap{}, QVariantMap{{AppNotifications::newDeviceIDKey, QStringLiteral("7")}},
          QVariantMap{{AppNotifications::newDeviceIDKey, -1}}}) {
        m_center.post(AppNotifications::audioDeviceSwitchRequired, {}, userInfo);
    }
    settle();
    EXPECT_EQ(m_hal.openedSources.size(), opened);

    m_center.post(AppNotifications::makeAudioDeviceSwitchRequired(kBuiltInIndex));
    settle();
    EXPECT_EQ(noteTitles(), std::vector<QString>{QStringLiteral("Switched to: Built-in Microphone")});
    EXPECT_EQ(m_hal.deliver(kUsbMic, tone(0.25F)), 0) << "the old stream is closed";
    ASSERT_EQ(m_hal.deliver(kBuiltInIndex, tone(-0.5F, 500)), 1);
    stopAndFinalize();

    const auto samples = AudioTestFiles::soxSamples(path);
    ASSERT_EQ(samples.size(), 1500U);
    // Samples are scaled by 32767 and cut toward zero: 0.25 gives 8191.75 and becomes 8191, and
    // −0.5 gives −16383.5 and becomes −16383.
    EXPECT_EQ(samples.front(), 8191);
    EXPECT_EQ(samples.back(), -16383);
}

TEST_F(RecorderTest, AFailedSwitchEndsTheRecordingWithACompleteFileANoteAndAToast) {
    m_hal.addSource(8, QStringLiteral("flaky"), QStringLiteral("Flaky Mic"));
    m_hal.openFailures.emplace(8, AudioHalError{AudioHalError::Kind::operationFailed, 9});
    // The source was added after the device manager was built, so the list is reloaded for the
    // switch to find id 8. The switch then fails on opening the stream, and the 9 in the refusal
    // is the number that ends both messages.
    m_devices->loadAvailableDevices();
    const QString path = file("failed-switch.wav");
    ASSERT_FALSE(start(path));
    ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.25F, 800)), 1);
    m_shownNotes.clear();

    m_center.post(AppNotifications::makeAudioDeviceSwitchRequired(8));
    // The first settle lets the switch fail and its answer end the recording, the wait covers
    // completing the file, and the second settle lets the release of the microphone and any late
    // answers through.
    settle();
    QCoro::waitFor(m_recorder->waitForRecordingFinalized());
    settle();

    ASSERT_EQ(m_shownNotes.size(), 1U);
    EXPECT_EQ(m_shownNotes[0].title, QStringLiteral("Recording Failed: Failed to set input device: 9"));
    EXPECT_EQ(m_shownNotes[0].type, NotificationType::error);
    ASSERT_EQ(m_toasts.shown.size(), 1U);
    EXPECT_EQ(m_toasts.shown[0].message, QStringLiteral("Failed to set input device: 9"));
    EXPECT_EQ(m_toasts.shown[0].type, NotificationType::error);
    EXPECT_EQ(m_toasts.shown[0].seconds, 10.0);
    EXPECT_EQ(WavFileRepair::inspect(path).status, WavFileRepair::Status::intact);
    EXPECT_EQ(AudioTestFiles::soxSamples(path).size(), 800U);
    EXPECT_EQ(m_hal.openStreamCount(kUsbMic), 0) << "stopped, and \"KeepMicReady\" is off";
}

// "Keep Microphone Ready" on without a standby to keep (no microphone when the app started): a recording
// leaves its stream open when it stops, as in standby, and turning the setting off releases it.
TEST_F(RecorderTest, KeepMicReadyTurnedOffReleasesTheStreamARecordingLeftOpen) {
    const QString key = QString::fromLatin1(Recorder::kKeepMicReadyKey);
    m_defaults.setBool(key, true);
    ASSERT_FALSE(start(file("first.wav")));
    stopAndFinalize();
    EXPECT_EQ(m_hal.openStreamCount(kUsbMic), 1) << "kept ready";
    // enterStandby() was never called: stopping with the setting on is enough to put the recorder
    // in standby.
    EXPECT_TRUE(m_recorder->isInStandby());

    m_defaults.setBool(key, false);
    // The test changes the setting and then makes this call itself, as the settings page does; the
    // release is expected after the call.
    m_recorder->exitStandby();
    settle();
    EXPECT_EQ(m_hal.openStreamCount(kUsbMic), 0);
    EXPECT_FALSE(m_recorder->isInStandby());
}

// The settings page calls enterStandby()/exitStandby() whenever "KeepMicReady" changes, also while the
// user is dictating: the recording must go on into its file, and its stop applies the setting then.
TEST_F(RecorderTest, ChangingKeepMicReadyWhileRecordingNeitherEndsNorSilencesTheRecording) {
    struct Case {
        const char* name;
        bool readyBefore;
        std::vector<bool> changes;  // the setting's new values, in order, while recording
        bool standbyAfter;
    };
    const Case cases[] = {
        {"turned on", false, {true}, true},
        {"turned off", true, {false}, false},
        {"off and on again", true, {false, true}, true},
        {"on and off again", false, {true, false}, false},
    };
    const QString key = QString::fromLatin1(Recorder::kKeepMicReadyKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_defaults.setBool(key, c.readyBefore);
        if (c.readyBefore) {
            m_recorder->enterStandby();
            settle();
            ASSERT_TRUE(m_recorder->isInStandby());
        }
        const QString path = file("kept.wav");
        ASSERT_FALSE(start(path));
        ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.25F, 300)), 1);
        for (const bool ready : c.changes) {
            m_defaults.setBool(key, ready);
            if (ready) {
                m_recorder->enterStandby();
            } else {
                m_recorder->exitStandby();
            }
            settle();
        }
        ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.25F, 200)), 1) << "still recording";
        stopAndFinalize();

        EXPECT_EQ(AudioTestFiles::soxSamples(path).size(), 500U);
        EXPECT_EQ(m_recorder->isInStandby(), c.standbyAfter);
        EXPECT_EQ(m_hal.startedStreamCount(kUsbMic), c.standbyAfter ? 1 : 0);
        // Releases a stream the case may have left in standby, so that the next case starts with
        // the microphone closed and its stream counts begin at zero.
        m_recorder->exitStandby();
        settle();
        EXPECT_EQ(m_hal.openStreamCount(kUsbMic), 0);
    }
}

// Sound delivered in standby goes to no file yet; the next start puts it in front of what it
// records, 4000 + 1000 = 5000 samples.
TEST_F(RecorderTest, StandbyKeepsTheMicrophoneOpenAcrossAStopAndItsLookbackStartsTheNextFile) {
    m_defaults.setBool(QString::fromLatin1(Recorder::kKeepMicReadyKey), true);
    m_recorder->enterStandby();
    settle();
    ASSERT_TRUE(m_recorder->isInStandby());
    ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.5F, 4000)), 1);

    const QString path = file("warm.wav");
    ASSERT_FALSE(start(path));
    ASSERT_EQ(m_hal.deliver(kUsbMic, tone(-0.5F, 1000)), 1);
    stopAndFinalize();
    EXPECT_TRUE(m_recorder->isInStandby());
    EXPECT_EQ(m_hal.startedStreamCount(kUsbMic), 1);
    EXPECT_EQ(m_hal.openedSources, std::vector<std::uint32_t>{kUsbMic}) << "one stream for both";

    const auto samples = AudioTestFiles::soxSamples(path);
    ASSERT_EQ(samples.size(), 5000U);
    // The seam between the two parts: index 3999 is the last sample kept from standby, at +0.5,
    // and index 4000 the first one recorded after the start, at −0.5. A gap, an overlap or swapped
    // parts would move it.
    EXPECT_EQ(samples[3999], 16383);
    EXPECT_EQ(samples[4000], -16383);
}

TEST_F(RecorderTest, ARecorderThatGoesMidRecordingLeavesACompleteFileAndReleasesTheMicrophone) {
    const QString path = file("unfinished.wav");
    ASSERT_FALSE(start(path));
    ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.25F, 700)), 1);
    // Nothing is waited for or settled after this, so destroying the recorder must itself finish
    // the file and close the stream before it returns.
    m_recorder.reset();
    EXPECT_EQ(m_hal.openStreamCount(kUsbMic), 0);
    EXPECT_EQ(WavFileRepair::inspect(path).status, WavFileRepair::Status::intact);
    EXPECT_EQ(AudioTestFiles::soxSamples(path).size(), 700U);
}

// Recognition reads the file as soon as the wait after the stop returns: by then it is complete, its
// header final, whether the microphone stays ready after the stop or is released.
TEST_F(RecorderTest, TheWaitAfterAStopReturnsWithTheFileComplete) {
    for (const bool keepReady : {false, true}) {
        SCOPED_TRACE(keepReady ? "microphone kept ready" : "microphone released");
        m_defaults.setBool(QString::fromLatin1(Recorder::kKeepMicReadyKey), keepReady);
        const QString path = file(keepReady ? "kept.wav" : "released.wav");
        ASSERT_FALSE(start(path));
        ASSERT_EQ(m_hal.deliver(kUsbMic, tone(0.25F, 1200)), 1);
        m_recorder->stopRecording();
        QCoro::waitFor(m_recorder->waitForRecordingFinalized());
        // Read at once, as recognition does, before the set-up queue is let to settle.
        const auto finished = WavFileRepair::inspect(path);
        EXPECT_EQ(finished.status, WavFileRepair::Status::intact);
        // 1200 frames of one channel at two bytes each. The header has to state this size already,
        // without the settle below.
        EXPECT_EQ(finished.declaredDataBytes, 2400U);
        settle();
    }
}

// A quit while recording (the session's TERM at a logout) completes the file before the process ends:
// with everything delivered up to the request, and the audio that was still on its way from the
// server, while the microphone goes on delivering.
TEST_F(RecorderTest, AQuitCompletesTheRecordingWithTheAudioStillOnItsWay) {
    const QString path = file("quit.wav");
    ASSERT_FALSE(start(path));
    constexpr std::uint64_t kBlock = 160;
    std::atomic<bool> quitDone{false};
    std::atomic<std::uint64_t> delivered{0};
    // Delivers 160 frames about every 10 ms, close to a real 16 kHz microphone. Blocks are counted
    // only once a stream has taken them, so the total is what the recorder was given.
    std::thread microphone([&] {
        while (!quitDone) {
            if (m_hal.deliver(kUsbMic, tone(0.25F, kBlock)) == 1) {
                delivered += kBlock;
            }
            std::this_thread::sleep_for(10ms);
        }
    });
    const bool spoke = eventually([&] { return delivered.load() >= 20 * kBlock; });
    const std::uint64_t beforeTheQuit = delivered;
    m_recorder->completeRecordingBeforeQuit();
    // Read as soon as the quit call returns, while the thread is still delivering. The two counts
    // bracket the file: at least what had arrived before the call plus 1600 frames, and at most
    // what had arrived by its end.
    const std::uint64_t afterTheQuit = delivered;
    quitDone = true;
    // Joined before the assertion below, because a failing ASSERT leaves the test at once, and
    // destroying a thread that is still joinable ends the whole process.
    microphone.join();
    ASSERT_TRUE(spoke);

    const auto kept = WavFileRepair::inspect(path);
    EXPECT_EQ(kept.status, WavFileRepair::Status::intact);
    EXPECT_GE(kept.frameCount, beforeTheQuit + 16000 / 10) << "a tenth of a second of newer audio came in first";
    EXPECT_LE(kept.frameCount, afterTheQuit);
}

// There is deliberately no settle between the two calls: the exit arrives while the enter may
// still be waiting on the set-up queue, and the later request has to win.
TEST_F(RecorderTest, AnExitRightBehindAnEnterStillReleasesTheMicrophone) {
    m_recorder->enterStandby();
    m_recorder->exitStandby();
    settle();
    EXPECT_FALSE(m_recorder->isInStandby());
    EXPECT_EQ(m_hal.openStreamCount(kUsbMic), 0);

    // Without any microphone there is nothing to stand by on.
    m_hal.sources.clear();
    // The list is reloaded so that the manager, too, has no microphone left to offer when standby
    // is requested.
    m_devices->loadAvailableDevices();
    m_recorder->enterStandby();
    settle();
    EXPECT_FALSE(m_recorder->isInStandby());
}

}  // namespace
