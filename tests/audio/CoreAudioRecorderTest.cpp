#include "audio/CoreAudioRecorder.h"

#include "AudioTestFiles.h"
#include "FakeAudioHal.h"
#include "PulseSession.h"
#include "audio/WavFileRepair.h"
#include "platform/audio/AudioHal.h"
#include "platform/audio/LiveAudioFeed.h"
#include "support/Fixtures.h"
#include "support/PacedMicrophone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

// The capture engine against the session's real PulseAudio server. The engine lives on the test's
// thread here, which is then its set-up thread; blocks arrive on the server's thread as in the app.

namespace {

using namespace PulseSession;
using Kind = CoreAudioRecorderError::Kind;

std::vector<std::int16_t> concat(std::initializer_list<std::vector<std::int16_t>> parts) {
    std::vector<std::int16_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::vector<std::int16_t> lastOf(const std::vector<std::int16_t>& samples, std::size_t count) {
    return {samples.end() - static_cast<std::ptrdiff_t>(std::min(count, samples.size())), samples.end()};
}

// Everything a feed holds now.
std::vector<std::int16_t> readAll(LiveAudioFeed::Reader& feed) {
    std::vector<std::int16_t> all;
    std::int16_t block[1000];
    while (const std::size_t got = feed.read(block, std::size(block))) {
        all.insert(all.end(), block, block + got);
    }
    return all;
}

std::optional<CoreAudioRecorderError> failureOf(const CoreAudioRecorderResult& result) {
    return result ? std::nullopt : std::optional<CoreAudioRecorderError>(result.error());
}

// Where two sample runs first differ, for a readable failure instead of thousands of numbers.
::testing::AssertionResult sameSamples(const std::vector<std::int16_t>& actual,
                                       const std::vector<std::int16_t>& expected) {
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (a == actual.end() && e == expected.end()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at sample " << (a - actual.begin());
}

class CoreAudioRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(available()) << "run inside scripts/test-session";
        m_hal = AudioHal::create();
        ASSERT_TRUE(m_hal->connectToServer().ok());
        m_engine = std::make_unique<CoreAudioRecorder>(*m_hal);
        m_micId = sourceId(*m_hal, QStringLiteral("mic"));
        m_pacedId = sourceId(*m_hal, QStringLiteral("vmic"));
        ASSERT_TRUE(m_dir.isValid());
    }

    QString file(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    bool waitForCaptured(std::uint64_t samples) {
        return eventually([&] { return m_engine->capturedSampleCount() >= samples; });
    }

    // Writes into the microphone and waits until the engine has taken in every one of these samples. The
    // count runs on from the stream's start, so a wait for the samples alone could already hold before they
    // arrive; they would then come in after the test, into whatever records next.
    bool speak(const std::vector<std::int16_t>& samples) {
        const std::uint64_t before = m_engine->capturedSampleCount();
        writeToMicrophone(samples);
        return waitForCaptured(before + samples.size());
    }

    std::unique_ptr<AudioHal> m_hal;
    std::unique_ptr<CoreAudioRecorder> m_engine;
    std::uint32_t m_micId = 0;
    std::uint32_t m_pacedId = 0;
    QTemporaryDir m_dir;
};

TEST_F(CoreAudioRecorderTest, RecordsWhatTheMicrophoneHearsIntoAValid16kHzMonoFile) {
    ASSERT_FIXTURE(speechPath, "speech/jfk.wav");
    const std::vector<std::int16_t> speech = AudioTestFiles::soxSamples(speechPath);
    ASSERT_GT(speech.size(), 16000U * 10);
    const QString path = file("jfk.wav");
    // Whatever was at the path is replaced, not appended to.
    AudioTestFiles::writeAll(path, QByteArray(100000, 'x'));

    ASSERT_TRUE(m_engine->startRecording(path, m_micId).ok());
    EXPECT_TRUE(m_engine->isRecording());
    writeToMicrophone(speech);
    ASSERT_TRUE(waitForCaptured(speech.size()));
    EXPECT_GT(m_engine->averagePowerDb(), -120.0F);
    m_engine->stopRecording();
    EXPECT_FALSE(m_engine->isRecording());
    EXPECT_TRUE(m_engine->isRunning()) << "back in standby, not stopped";

    EXPECT_EQ(AudioTestFiles::soxInfo(path, "-r"), QStringLiteral("16000"));
    EXPECT_EQ(AudioTestFiles::soxInfo(path, "-c"), QStringLiteral("1"));
    EXPECT_EQ(AudioTestFiles::soxInfo(path, "-b"), QStringLiteral("16"));
    EXPECT_EQ(AudioTestFiles::soxInfo(path, "-e"), QStringLiteral("Signed Integer PCM"));
    EXPECT_EQ(WavFileRepair::inspect(path).status, WavFileRepair::Status::intact);
    const std::vector<std::int16_t> got = AudioTestFiles::soxSamples(path);
    EXPECT_TRUE(sameSamples(got, recorded(speech)));
    // The round trip through the server's floats costs at most one step of the last bit.
    ASSERT_EQ(got.size(), speech.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_LE(std::abs(got[i] - speech[i]), 1) << "sample " << i;
    }
}

TEST_F(CoreAudioRecorderTest, AStartFromStandbyBeginsWithTheLookbackThenTheLiveAudio) {
    struct Case {
        const char* name;
        std::size_t before;
        std::size_t expectedLookback;
        bool startWithIdZero;  // 0 keeps the running source
    };
    const Case cases[] = {
        {"a quarter second of standby", 4000, 4000, false},
        {"more standby than the ring holds", 20000, 12000, false},
        {"exactly the ring", 12000, 12000, true},
        {"no standby audio", 0, 0, true},
    };
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_engine->stopFully();
        ASSERT_TRUE(m_engine->enterStandby(m_micId).ok());
        const auto before = testPattern(c.before, seed++);
        const auto after = testPattern(8000, seed++);
        if (!before.empty()) {
            writeToMicrophone(before);
        }
        ASSERT_TRUE(waitForCaptured(before.size()));
        EXPECT_EQ(m_engine->lookbackSampleCount(), c.expectedLookback);

        const QString path = file("lookback.wav");
        auto feed = std::make_shared<LiveAudioFeed>();
        LiveAudioFeed::Reader live = feed->reader();
        ASSERT_TRUE(m_engine->startRecording(path, c.startWithIdZero ? 0 : m_micId, std::move(feed)).ok());
        EXPECT_EQ(m_engine->currentDeviceId(), m_micId);
        writeToMicrophone(after);
        ASSERT_TRUE(waitForCaptured(before.size() + after.size()));
        EXPECT_EQ(live.ending(), LiveAudioFeed::Ending::none) << "the feed runs as long as the recording";
        m_engine->stopRecording();

        const auto inFile = AudioTestFiles::soxSamples(path);
        EXPECT_TRUE(sameSamples(inFile, concat({recorded(lastOf(before, c.expectedLookback)), recorded(after)})));
        EXPECT_EQ(m_engine->lookbackSampleCount(), 0U) << "the ring starts afresh after a stop";
        // The live feed carried the file's samples, the lookback first, and ended with it.
        EXPECT_EQ(live.ending(), LiveAudioFeed::Ending::finished);
        EXPECT_TRUE(sameSamples(readAll(live), inFile));
    }
}

TEST_F(CoreAudioRecorderTest, AStartOnAnotherSourceThanTheStandbyOneKeepsNoStandbyAudio) {
    ASSERT_TRUE(m_engine->enterStandby(m_micId).ok());
    const auto spoken = testPattern(4000, 11);
    writeToMicrophone(spoken);
    ASSERT_TRUE(waitForCaptured(spoken.size()));
    // Entering standby again does not change the source, whatever id it is given.
    ASSERT_TRUE(m_engine->enterStandby(m_pacedId).ok());
    EXPECT_EQ(m_engine->currentDeviceId(), m_micId);
    EXPECT_EQ(m_engine->lookbackSampleCount(), 0U);
    writeToMicrophone(spoken);
    ASSERT_TRUE(waitForCaptured(2 * spoken.size()));

    const QString path = file("other.wav");
    ASSERT_TRUE(m_engine->startRecording(path, m_pacedId).ok());
    EXPECT_EQ(m_engine->currentDeviceId(), m_pacedId);
    ASSERT_TRUE(waitForCaptured(1600));  // the paced source's own silence
    m_engine->stopRecording();

    const auto got = AudioTestFiles::soxSamples(path);
    EXPECT_GE(got.size(), 1600U);
    EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](std::int16_t s) { return s == 0; }));
}

TEST_F(CoreAudioRecorderTest, MetersReadEachBlockAndAStopClearsThemOnlyWhenItEndsARecording) {
    EXPECT_EQ(m_engine->averagePowerDb(), -160.0F);
    ASSERT_TRUE(m_engine->enterStandby(m_micId).ok());
    EXPECT_EQ(m_engine->averagePowerDb(), -160.0F) << "no block yet";

    ASSERT_TRUE(speak(std::vector<std::int16_t>(1600, 0)));
    EXPECT_EQ(m_engine->averagePowerDb(), -120.0F);
    EXPECT_EQ(m_engine->peakPowerDb(), -120.0F);
    m_engine->stopRecording();  // not recording: changes nothing
    EXPECT_EQ(m_engine->averagePowerDb(), -120.0F);

    ASSERT_TRUE(m_engine->startRecording(file("meters.wav"), 0).ok());
    // Half scale: RMS and peak both about −6 dB.
    ASSERT_TRUE(speak(std::vector<std::int16_t>(1600, 16384)));
    EXPECT_NEAR(m_engine->averagePowerDb(), -6.02F, 0.01F);
    EXPECT_NEAR(m_engine->peakPowerDb(), -6.02F, 0.01F);
    m_engine->stopRecording();
    EXPECT_EQ(m_engine->averagePowerDb(), -160.0F);
    EXPECT_EQ(m_engine->peakPowerDb(), -160.0F);

    ASSERT_TRUE(m_engine->startRecording(file("meters2.wav"), 0).ok());
    ASSERT_TRUE(speak(std::vector<std::int16_t>(1600, 0)));
    m_engine->stopFully();
    EXPECT_EQ(m_engine->averagePowerDb(), -160.0F);
    EXPECT_EQ(m_engine->peakPowerDb(), -160.0F);
}

TEST_F(CoreAudioRecorderTest, ASwitchKeepsTheFileAndAFailedOneKeepsRecordingTheOldSource) {
    EXPECT_EQ(failureOf(m_engine->switchDevice(m_micId)), CoreAudioRecorderError::of(Kind::audioUnitNotInitialized));

    const QString path = file("switch.wav");
    auto feed = std::make_shared<LiveAudioFeed>();
    LiveAudioFeed::Reader live = feed->reader();
    ASSERT_TRUE(m_engine->startRecording(path, m_micId, std::move(feed)).ok());
    EXPECT_TRUE(m_engine->switchDevice(m_micId).ok()) << "the same source: nothing to do";
    const auto a = testPattern(3000, 21);
    const auto b = testPattern(3000, 22);
    const auto c = testPattern(3000, 23);
    writeToMicrophone(a);
    ASSERT_TRUE(waitForCaptured(a.size()));

    EXPECT_EQ(failureOf(m_engine->switchDevice(4'000'000U)), CoreAudioRecorderError::of(Kind::deviceNotAvailable));
    EXPECT_EQ(m_engine->currentDeviceId(), m_micId);
    writeToMicrophone(b);
    // The resumed stream goes on counting where it stopped.
    ASSERT_TRUE(waitForCaptured(a.size() + b.size())) << "the old stream resumed";
    EXPECT_EQ(live.ending(), LiveAudioFeed::Ending::none) << "a refused switch changes no stream";

    ASSERT_TRUE(m_engine->switchDevice(m_pacedId).ok());
    // The file goes on across the switch; the live feed does not, and its reader goes to the file.
    EXPECT_EQ(live.ending(), LiveAudioFeed::Ending::deviceSwitched);
    ASSERT_TRUE(waitForCaptured(800));
    ASSERT_TRUE(m_engine->switchDevice(m_micId).ok());
    writeToMicrophone(c);
    ASSERT_TRUE(waitForCaptured(c.size()));
    EXPECT_TRUE(m_engine->isRecording());
    m_engine->stopRecording();

    // a and b, the paced source's silence, then c: one file across three streams.
    const auto got = AudioTestFiles::soxSamples(path);
    const auto head = concat({recorded(a), recorded(b)});
    const auto tail = recorded(c);
    ASSERT_GE(got.size(), head.size() + 800 + tail.size());
    EXPECT_TRUE(sameSamples({got.begin(), got.begin() + static_cast<std::ptrdiff_t>(head.size())}, head));
    EXPECT_TRUE(sameSamples(lastOf(got, tail.size()), tail));
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(head.size()),
                            got.end() - static_cast<std::ptrdiff_t>(tail.size()),
                            [](std::int16_t s) { return s == 0; }));
}

TEST_F(CoreAudioRecorderTest, ASourceThatGoesAwayMidRecordingLeavesACompleteFileAndACleanRestart) {
    const QString uid = uniqueName("vanishing");
    auto microphone = loadFeedMicrophone(uid);
    ASSERT_TRUE(microphone->loaded());
    const std::uint32_t vanishingId = sourceId(*m_hal, uid);

    const QString path = file("vanishing.wav");
    ASSERT_TRUE(m_engine->startRecording(path, vanishingId).ok());
    ASSERT_TRUE(waitForCaptured(1600));
    microphone->unload();
    ASSERT_TRUE(eventually([&] { return !m_engine->isRunning(); })) << "the stream's end reached the engine";
    EXPECT_TRUE(m_engine->isRecording()) << "the file stays open for the device manager's switch";

    m_engine->stopRecording();
    const auto inspection = WavFileRepair::inspect(path);
    EXPECT_EQ(inspection.status, WavFileRepair::Status::intact);
    EXPECT_GE(inspection.frameCount, 1600U);

    const QString again = file("again.wav");
    EXPECT_EQ(failureOf(m_engine->startRecording(again, vanishingId)),
              CoreAudioRecorderError::of(Kind::deviceNotAvailable));
    EXPECT_FALSE(QFileInfo::exists(again));
    const auto spoken = testPattern(2000, 31);
    ASSERT_TRUE(m_engine->startRecording(again, m_micId).ok());
    writeToMicrophone(spoken);
    ASSERT_TRUE(waitForCaptured(spoken.size()));
    m_engine->stopRecording();
    EXPECT_TRUE(sameSamples(AudioTestFiles::soxSamples(again), recorded(spoken)));
}

TEST_F(CoreAudioRecorderTest, BadStartsGiveTheirErrorAndLeaveNoFileBehind) {
    QDir(m_dir.path()).mkpath(QStringLiteral("busy/inside"));
    struct Case {
        const char* name;
        std::uint32_t device;  // 1 stands for the microphone
        QString path;
        CoreAudioRecorderError error;
        QString description;
        bool leftInStandby;
    };
    const Case cases[] = {
        {"no device", 0, file("none.wav"), CoreAudioRecorderError::withStatus(Kind::failedToSetDevice, 0),
         QStringLiteral("Failed to set input device: 0"), false},
        {"a device that does not exist", 4'000'000U, file("ghost.wav"),
         CoreAudioRecorderError::of(Kind::deviceNotAvailable), QStringLiteral("Audio device is no longer available"),
         false},
        {"a folder that does not exist", 1, file("missing/take.wav"),
         CoreAudioRecorderError::withStatus(Kind::failedToCreateFile, ENOENT),
         QStringLiteral("Failed to create audio file: ") + QString::number(ENOENT), true},
        {"a path that cannot be removed", 1, file("busy"),
         CoreAudioRecorderError{Kind::fileSystem, EISDIR, WavFileError{WavFileError::Step::removeExisting, EISDIR}},
         WavFileError{WavFileError::Step::removeExisting, EISDIR}.description(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_engine->stopFully();
        const auto failed = failureOf(m_engine->startRecording(c.path, c.device == 1 ? m_micId : c.device));
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(*failed, c.error);
        EXPECT_EQ(failed->description(), c.description);
        EXPECT_FALSE(m_engine->isRecording());
        EXPECT_EQ(m_engine->isRunning(), c.leftInStandby);
        EXPECT_TRUE(m_engine->recordingPath().isEmpty());
        EXPECT_FALSE(QFileInfo(c.path).isFile());
    }
    m_engine->stopFully();
    EXPECT_EQ(failureOf(m_engine->enterStandby(0)), CoreAudioRecorderError::withStatus(Kind::failedToSetDevice, 0));
    EXPECT_EQ(failureOf(m_engine->enterStandby(4'000'000U)), CoreAudioRecorderError::of(Kind::deviceNotAvailable));
}

TEST(CoreAudioRecorderWithoutServer, ReportsTheAudioServiceAndWritesNothing) {
    QTemporaryDir dir;
    PulseServerOverride noServer("unix:/nonexistent/quelvox-test/pulse/native");
    auto hal = AudioHal::create();
    CoreAudioRecorder engine(*hal);
    const QString path = dir.filePath(QStringLiteral("take.wav"));

    // Id 0 is what the device manager gives when it can list nothing, as without a server.
    for (const auto& failed : {failureOf(engine.enterStandby(1)), failureOf(engine.startRecording(path, 1)),
                               failureOf(engine.startRecording(path, 0))}) {
        ASSERT_TRUE(failed.has_value());
        EXPECT_TRUE(failed->isAudioServiceStopped());
        EXPECT_EQ(failed->description(), QStringLiteral("The sound server isn’t responding. "
                                                        "Try again, or restart your session."));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(engine.isRunning());
}

// A recording from a paced source holds as much audio as the time it ran, whatever the source's
// format: blocks lost, doubled or converted at the wrong rate would show as a wrong length.
TEST_F(CoreAudioRecorderTest, APacedSourceRecordsAsLongAsTheRecordingRan) {
    const QString clip = file("clip.wav");
    QProcess flite;
    flite.start(QStringLiteral("flite"), {QStringLiteral("-voice"), QStringLiteral("kal16"), QStringLiteral("-t"),
                                          QStringLiteral("Hold the key and speak"), QStringLiteral("-o"), clip});
    ASSERT_TRUE(flite.waitForFinished(20000) && flite.exitCode() == 0);

    const QString sinkName = uniqueName("sink48");
    LoadedModule sink({QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + sinkName,
                       QStringLiteral("rate=48000"), QStringLiteral("channels=2")});
    ASSERT_TRUE(sink.loaded());
    const QString stereo = uniqueName("mic48");
    LoadedModule stereoMic(
        {QStringLiteral("module-remap-source"), QStringLiteral("master=") + sinkName + QStringLiteral(".monitor"),
         QStringLiteral("source_name=") + stereo, QStringLiteral("rate=48000"), QStringLiteral("channels=2")});
    ASSERT_TRUE(stereoMic.loaded());

    struct Case {
        QString source;
        QString sink;
    };
    const Case cases[] = {{QStringLiteral("vmic"), QString::fromUtf8(qgetenv("QUELVOX_TEST_PACED_FEED_SINK"))},
                          {stereo, sinkName}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        // Another stream keeps the source running, as a sound card's clock does: a null sink that has
        // just woken up stalls its monitor for about a second, which says nothing about our code.
        std::atomic<std::uint64_t> pacedFrames{0};
        AudioRecordStreamHandlers counting;
        counting.onBlock = [&pacedFrames](const AudioBlock& block) { pacedFrames += block.frames; };
        auto pacer = m_hal->openRecordStream(c.source, std::move(counting));
        ASSERT_TRUE(pacer.ok());
        ASSERT_TRUE(pacer.value()->start().ok());
        const std::uint32_t rate = m_hal->sourceByUid(c.source).value().sampleRate;
        ASSERT_TRUE(eventually([&] { return pacedFrames.load() >= rate / 2; }));

        m_engine->stopFully();
        const QString path = file("paced.wav");
        ASSERT_TRUE(m_engine->startRecording(path, sourceId(*m_hal, c.source)).ok());
        const auto began = std::chrono::steady_clock::now();
        QProcess player;
        player.start(QStringLiteral("paplay"),
                     {QStringLiteral("--device=") + c.sink, QStringLiteral("--latency-msec=20"), clip});
        ASSERT_TRUE(player.waitForFinished(30000) && player.exitCode() == 0);
        const std::chrono::duration<double> ran = std::chrono::steady_clock::now() - began;
        m_engine->stopRecording();

        const auto got = AudioTestFiles::soxSamples(path);
        const double seconds = static_cast<double>(got.size()) / 16000.0;
        EXPECT_NEAR(seconds, ran.count(), 0.15);
        EXPECT_GT(std::count_if(got.begin(), got.end(), [](std::int16_t s) { return std::abs(s) > 1000; }), 1600)
            << "the speech reached the file";
    }
}

// While recording, what is captured reaches the file, and its header follows, close enough behind that a
// kill at any moment hides less than half a second from a reader that trusts the header.
TEST_F(CoreAudioRecorderTest, TheHeaderFollowsTheCapturedAudioWithinHalfASecond) {
    const QByteArray fifo = qgetenv("QUELVOX_TEST_MIC_FIFO");
    PacedMicrophone microphone(fifo.toStdString());
    ASSERT_TRUE(microphone.isOpen());
    const QString path = file("followed.wav");
    ASSERT_TRUE(m_engine->startRecording(path, m_micId).ok());

    constexpr std::uint64_t kRate = 16000;
    std::uint64_t worstLag = 0;
    std::uint64_t fileBehind = 0;
    bool watched = eventually(
        [&] {
            // Read in this order, a header written meanwhile can only shorten the lag seen.
            const std::uint64_t captured = m_engine->capturedSampleCount();
            const std::uint64_t onDisk = static_cast<std::uint64_t>(QFileInfo(path).size() - 44) / 2;
            const auto inspection = WavFileRepair::inspect(path);
            const std::uint64_t declared =
                inspection.declaredDataBytes == WavFileWriter::kUnknownSize ? 0 : inspection.declaredDataBytes / 2;
            worstLag = std::max(worstLag, captured > declared ? captured - declared : 0);
            fileBehind = std::max(fileBehind, captured > onDisk ? captured - onDisk : 0);
            return captured >= 4 * kRate;
        },
        30s);
    m_engine->stopRecording();
    ASSERT_TRUE(watched) << "four seconds were captured";
    EXPECT_LT(worstLag, kRate / 2) << "the header was " << worstLag << " samples behind what was captured";
    EXPECT_LT(fileBehind, kRate / 10) << "the samples themselves were " << fileBehind << " behind";
}

// A process that dies mid-recording leaves a file that a reader trusting the header reads up to the
// last periodic update, and that the repair restores to everything that reached the disk.
TEST_F(CoreAudioRecorderTest, ACrashMidRecordingLeavesAFileTheRepairRestores) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child re-runs this test from the start: it must find the parent's file, not make its own.
    static const char* const kPathVariable = "QUELVOX_TEST_CRASHED_RECORDING";
    if (!qEnvironmentVariableIsSet(kPathVariable)) {
        qputenv(kPathVariable, QFile::encodeName(file("crashed.wav")));
    }
    const QString path = QFile::decodeName(qgetenv(kPathVariable));
    const auto first = testPattern(8000, 41);
    const auto second = testPattern(5000, 42);

    EXPECT_EXIT(
        {
            if (!m_engine->startRecording(path, m_micId).ok()) {
                std::exit(1);
            }
            writeToMicrophone(first);
            // Wait for the periodic header update to cover the first part only.
            const bool updated = eventually(
                [&] {
                    return m_engine->capturedSampleCount() >= first.size() &&
                           WavFileRepair::inspect(path).declaredDataBytes == 2 * first.size();
                },
                5s);
            if (!updated) {
                std::exit(2);
            }
            writeToMicrophone(second);
            if (!waitForCaptured(first.size() + second.size())) {
                std::exit(3);
            }
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    qunsetenv(kPathVariable);

    const auto inspection = WavFileRepair::inspect(path);
    EXPECT_EQ(inspection.status, WavFileRepair::Status::sizesDisagree);
    EXPECT_EQ(inspection.declaredDataBytes, 2 * first.size());
    EXPECT_EQ(inspection.frameCount, first.size() + second.size());
    EXPECT_TRUE(sameSamples(AudioTestFiles::soxSamples(path), recorded(first)));

    ASSERT_FALSE(WavFileRepair::repair(path));
    EXPECT_EQ(WavFileRepair::inspect(path).status, WavFileRepair::Status::intact);
    EXPECT_TRUE(sameSamples(AudioTestFiles::soxSamples(path), concat({recorded(first), recorded(second)})));
}

// Failures the real server cannot be made to give on cue.
TEST(CoreAudioRecorderOnAFakeServer, AStartTheServerRefusesIsTheStartErrorAndOpensNoFile) {
    struct Case {
        const char* name;
        AudioHalError refusal;
        QString description;
    };
    const Case cases[] = {
        {"refused", AudioHalError{AudioHalError::Kind::operationFailed, 7},
         QStringLiteral("Failed to start AudioUnit: 7")},
        {"server gone", AudioHalError{AudioHalError::Kind::serviceNotResponding, 6},
         QStringLiteral("The sound server isn’t responding. Try again, or restart your session.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        FakeAudioHal hal;
        hal.addSource(5, QStringLiteral("usb-mic"), QStringLiteral("USB Mic"));
        hal.startFailures.emplace(5, c.refusal);
        CoreAudioRecorder engine(hal);
        const QString path = dir.filePath(QStringLiteral("take.wav"));

        const auto failed = failureOf(engine.startRecording(path, 5));
        ASSERT_TRUE(failed.has_value());
        EXPECT_EQ(failed->kind, Kind::failedToStart);
        EXPECT_EQ(failed->description(), c.description);
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(engine.isRunning());
        // A failed start leaves its stream for the next start or full stop to close.
        EXPECT_EQ(hal.openStreamCount(5), 1);
        engine.stopFully();
        EXPECT_EQ(hal.openStreamCount(5), 0);
    }
}

// A microphone kept ready runs all day: its stream delivers in relaxed steps except while a recording
// shows its level, whichever way the engine got into each state.
TEST(CoreAudioRecorderOnAFakeServer, StandbyDeliversRelaxedAndRecordingPrompt) {
    using Delivery = AudioRecordStream::Delivery;
    QTemporaryDir dir;
    FakeAudioHal hal;
    hal.addSource(5, QStringLiteral("usb-mic"), QStringLiteral("USB Mic"));
    hal.addSource(6, QStringLiteral("headset"), QStringLiteral("Headset"));
    CoreAudioRecorder engine(hal);
    const QString path = dir.filePath(QStringLiteral("take.wav"));
    using Deliveries = std::vector<Delivery>;

    ASSERT_TRUE(engine.enterStandby(5).ok());
    EXPECT_EQ(hal.deliveries(5), Deliveries{Delivery::relaxed});
    ASSERT_TRUE(engine.startRecording(path, 0).ok());
    EXPECT_EQ(hal.deliveries(5), Deliveries{Delivery::prompt});
    ASSERT_TRUE(engine.switchDevice(6).ok());  // mid-recording: the new stream is prompt too
    EXPECT_EQ(hal.deliveries(6), Deliveries{Delivery::prompt});
    engine.stopRecording();
    EXPECT_EQ(hal.deliveries(6), Deliveries{Delivery::relaxed});
    ASSERT_TRUE(engine.switchDevice(5).ok());  // in standby: stays relaxed
    EXPECT_EQ(hal.deliveries(5), Deliveries{Delivery::relaxed});
    ASSERT_TRUE(engine.startRecording(path, 6).ok());  // another source: a fresh stream, prompt
    EXPECT_EQ(hal.deliveries(6), Deliveries{Delivery::prompt});
    ASSERT_TRUE(engine.enterStandby(6).ok());  // back to the ring mid-recording
    EXPECT_EQ(hal.deliveries(6), Deliveries{Delivery::relaxed});
    engine.stopFully();

    // A cold start straight into a recording.
    ASSERT_TRUE(engine.startRecording(path, 5).ok());
    EXPECT_EQ(hal.deliveries(5), Deliveries{Delivery::prompt});
}

TEST(CoreAudioRecorderOnAFakeServer, ConvertsEachBlockOfAStereo48kHzSource) {
    QTemporaryDir dir;
    FakeAudioHal hal;
    hal.addSource(9, QStringLiteral("usb-stereo"), QStringLiteral("Stereo"), false, 48000, 2);
    CoreAudioRecorder engine(hal);
    const QString path = dir.filePath(QStringLiteral("take.wav"));
    ASSERT_TRUE(engine.startRecording(path, 9).ok());

    // Two 512-frame blocks whose left and right channels differ: each yields 170 samples, sample i
    // the channel mean of frame 3i.
    std::vector<float> block(2 * 512);
    for (std::size_t frame = 0; frame < 512; ++frame) {
        block[2 * frame] = static_cast<float>(frame) / 1024.0F;
        block[2 * frame + 1] = -0.25F;
    }
    ASSERT_EQ(hal.deliver(9, block), 1);
    ASSERT_EQ(hal.deliver(9, block), 1);
    engine.stopRecording();

    const auto got = AudioTestFiles::soxSamples(path);
    ASSERT_EQ(got.size(), 340U);
    for (std::size_t i = 0; i < got.size(); ++i) {
        const std::size_t frame = 3 * (i % 170);
        const float mean = (block[2 * frame] + block[2 * frame + 1]) / 2.0F * 32767.0F;
        ASSERT_EQ(got[i], static_cast<std::int16_t>(mean)) << "sample " << i;
    }
}

TEST(CoreAudioRecorderErrorText, EveryCaseHasItsText) {
    struct Case {
        CoreAudioRecorderError error;
        const char* text;
    };
    const Case cases[] = {
        {CoreAudioRecorderError::withStatus(Kind::failedToCreateAudioUnit, -50), "Failed to create AudioUnit: -50"},
        {CoreAudioRecorderError::withStatus(Kind::failedToEnableInput, 1), "Failed to enable input: 1"},
        {CoreAudioRecorderError::withStatus(Kind::failedToDisableOutput, 2), "Failed to disable output: 2"},
        {CoreAudioRecorderError::withStatus(Kind::failedToSetDevice, 0), "Failed to set input device: 0"},
        {CoreAudioRecorderError::withStatus(Kind::failedToGetDeviceFormat, 3), "Failed to get device format: 3"},
        {CoreAudioRecorderError::withStatus(Kind::failedToSetFormat, 4), "Failed to set audio format: 4"},
        {CoreAudioRecorderError::withStatus(Kind::failedToSetCallback, 5), "Failed to set input callback: 5"},
        {CoreAudioRecorderError::withStatus(Kind::failedToCreateFile, 6), "Failed to create audio file: 6"},
        {CoreAudioRecorderError::withStatus(Kind::failedToSetFileFormat, 7), "Failed to set file format: 7"},
        {CoreAudioRecorderError::withStatus(Kind::failedToInitialize, 8), "Failed to initialize AudioUnit: 8"},
        {CoreAudioRecorderError::withStatus(Kind::failedToStart, -10863), "Failed to start AudioUnit: -10863"},
        {CoreAudioRecorderError::withStatus(Kind::failedToStart, 1937010544),
         "The sound server isn’t responding. Try again, or restart your session."},
        {CoreAudioRecorderError::of(Kind::audioUnitNotFound), "HAL Output AudioUnit not found"},
        {CoreAudioRecorderError::of(Kind::audioUnitNotInitialized), "AudioUnit not initialized"},
        {CoreAudioRecorderError::of(Kind::deviceNotAvailable), "Audio device is no longer available"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.text));
    }
    EXPECT_TRUE(CoreAudioRecorderError::withStatus(Kind::failedToStart, 1937010544).isAudioServiceStopped());
    EXPECT_FALSE(CoreAudioRecorderError::withStatus(Kind::failedToSetDevice, 1937010544).isAudioServiceStopped());
}

}  // namespace
