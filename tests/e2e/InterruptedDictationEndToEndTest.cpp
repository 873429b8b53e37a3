// A dictation cut off by a kill of the real Quelvox process, once while the key is held and once while
// the words are being recognised: the next start holds a failed entry with the audio spoken, and a
// retry by the controller turns it into text. A quit the session asks for (TERM) while the key is held
// completes the recording first.
#include "../audio/AudioTestFiles.h"
#include "../audio/PulseSession.h"
#include "../controller/RecordingDictationPeers.h"
#include "app/QuelvoxApp.h"
#include "audio/WavFileRepair.h"
#include "controller/TranscriptionState.h"
#include "core/Transcription.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/DataStoreOpener.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "support/Eventually.h"
#include "support/Fixtures.h"
#include "support/FliteSpeech.h"
#include "support/IsolatedSettings.h"
#include "support/PacedMicrophone.h"
#include "support/PulseCommands.h"
#include "support/QuelvoxProcess.h"
#include "support/SmallTmpfs.h"
#include "support/SqliteProbe.h"
#include "support/WordErrorRate.h"
#include "support/XTestInput.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <X11/keysym.h>

#include <algorithm>
#include <iostream>

#include <gtest/gtest.h>

namespace {

// One test fills a small disk of its own (see SmallTmpfs); the app it starts sees it too.
[[maybe_unused]] const bool privateMounts = SmallTmpfs::enterPrivateMountNamespace();

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");
const QString kInterrupted =
    QStringLiteral("Transcription Failed: The recording was interrupted before it could be transcribed.");

struct StoredEntry {
    QString text;
    QString status;
    double duration = 0;
    QString audioPath;
};

std::vector<StoredEntry> storedEntries(const QString& store) {
    SqliteProbe probe(store);
    std::vector<StoredEntry> found;
    for (const QVariantList& row :
         probe.rows(QStringLiteral("SELECT text, transcriptionStatus, duration, audioFileURL FROM Transcription"))) {
        found.push_back({row.value(0).toString(), row.value(1).toString(), row.value(2).toDouble(),
                         QUrl(row.value(3).toString()).toLocalFile()});
    }
    return found;
}

class InterruptedDictationEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QByteArray fifo = qgetenv("QUELVOX_TEST_MIC_FIFO");
        ASSERT_FALSE(fifo.isEmpty()) << "runs inside scripts/test-session";
        m_microphone = std::make_unique<PacedMicrophone>(fifo.toStdString());
        ASSERT_TRUE(m_microphone->isOpen());
        ASSERT_TRUE(m_keyboard.isOpen());
        m_keyboard.resetKeyboard();
    }

    // Starts Quelvox, holds the recording key and begins to speak.
    std::unique_ptr<QuelvoxProcess> startSpeaking(const std::vector<std::int16_t>& samples) {
        auto quelvox = std::make_unique<QuelvoxProcess>(m_home);
        EXPECT_TRUE(quelvox->logged(QStringLiteral("Triggers ready"))) << quelvox->output().toStdString();
        m_keyboard.press(XK_Control_R);
        // The capture is running once the recorder names its device.
        EXPECT_TRUE(quelvox->logged(QStringLiteral("Device info"))) << quelvox->output().toStdString();
        m_microphone->say(samples);
        return quelvox;
    }

    void waitUntilSilent(QuelvoxProcess& quelvox) {
        const QDeadlineTimer speaking(60s);
        while (!m_microphone->isSilent()) {
            if (speaking.hasExpired()) {
                ADD_FAILURE() << "the microphone was still speaking after 60 s";
                return;
            }
            quelvox.pump(50ms);
        }
    }

    // The next start, as the user makes it: what its launch reset leaves in the store.
    std::vector<StoredEntry> restart(const QString& resetLine) {
        QuelvoxProcess again(m_home);
        EXPECT_TRUE(again.logged(resetLine)) << again.output().toStdString();
        EXPECT_TRUE(again.quit());
        return storedEntries(QuelvoxProcess::storeOf(m_home));
    }

    // The controller's retry of the one stored entry, in this process, with the system speech engine.
    StoredEntry retry() {
        isolateStandardDefaults();
        UserDefaults::standard().setString(QStringLiteral("SelectedTranscriptionModel"),
                                           QStringLiteral("apple-speech"));
        UserDefaults::standard().setBool(QStringLiteral("KeepMicReady"), false);
        auto store = ModelStore::open(QuelvoxProcess::storeOf(m_home), QuelvoxApp::storeSchema());
        EXPECT_TRUE(store.ok());
        if (!store.ok()) {
            return {};
        }
        ModelContext context(*store.value());
        RecordingDictationPeers peers;
        TranscriptionState::Services services = TranscriptionState::Services::standard(peers);
        services.workspace = nullptr;
        services.applicationFolder = m_home.filePath(QStringLiteral("retrying"));
        TranscriptionState state(context, services);
        const auto all = context.fetch<Transcription>({}).value();
        EXPECT_EQ(all.size(), 1U);
        if (all.size() != 1) {
            return {};
        }
        Transcription* entry = all[0];
        [](TranscriptionState& s, Transcription* e) -> QCoro::Task<> { co_await s.retryTranscription(e); }(state,
                                                                                                           entry);
        EXPECT_TRUE(eventually([&] { return state.recordingState() == RecordingState::idle; }, 90s));
        const auto stored = storedEntries(QuelvoxProcess::storeOf(m_home));
        return stored.empty() ? StoredEntry{} : stored[0];
    }

    QTemporaryDir m_home;
    std::unique_ptr<PacedMicrophone> m_microphone;
    XTestInput m_keyboard;
};

TEST_F(InterruptedDictationEndToEndTest, AKillWhileTheKeyIsHeldKeepsWhatWasSaidSoFar) {
    const auto spoken = fliteSpeech(kSentence, m_home.path());
    ASSERT_GT(spoken.size(), 16000U * 3);
    {
        auto quelvox = startSpeaking(spoken);
        const QDeadlineTimer speaking(2500ms);
        while (!speaking.hasExpired()) {
            quelvox->pump(20ms);
        }
        quelvox->killHard();
        m_keyboard.release(XK_Control_R);
    }
    // The rest of the sentence is never said: nobody would record it now.
    m_microphone.reset();

    const auto entries = restart(QStringLiteral("Recovered interrupted recording"));
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].status, QStringLiteral("failed"));
    EXPECT_EQ(entries[0].text, kInterrupted);
    EXPECT_GE(entries[0].duration, 2.0);
    EXPECT_TRUE(QFileInfo::exists(entries[0].audioPath));

    const StoredEntry retried = retry();
    EXPECT_EQ(retried.status, QStringLiteral("complete"));
    // The words spoken before the kill: the sentence's beginning, as many words as were recognised.
    const QStringList heard = WordErrorRate::normalizedWords(retried.text);
    ASSERT_GE(heard.size(), 3) << retried.text.toStdString();
    const QStringList said = WordErrorRate::normalizedWords(kSentence).mid(0, heard.size());
    EXPECT_LE(WordErrorRate::of(said.join(u' '), retried.text), 0.34) << retried.text.toStdString();
}

TEST_F(InterruptedDictationEndToEndTest, AKillWhileRecognisingKeepsTheWholeRecording) {
    // Long enough that recognition is still running when the pending entry is seen.
    const QString said = kSentence + u' ' + kSentence;
    const auto spoken = fliteSpeech(said, m_home.path());
    {
        auto quelvox = startSpeaking(spoken);
        waitUntilSilent(*quelvox);
        quelvox->pump(300ms);  // the last blocks reach the recording
        m_keyboard.release(XK_Control_R);

        const QString store = QuelvoxProcess::storeOf(m_home);
        std::vector<StoredEntry> entries;
        const QDeadlineTimer stopping(20s);
        while (entries.empty() && !stopping.hasExpired()) {
            quelvox->pump(5ms);
            entries = storedEntries(store);
        }
        quelvox->killHard();
        ASSERT_EQ(entries.size(), 1U) << quelvox->output().toStdString();
        ASSERT_EQ(entries[0].status, QStringLiteral("pending")) << "recognition ended before the kill";
        ASSERT_EQ(storedEntries(store)[0].status, QStringLiteral("pending")) << "recognition ended before the kill";
    }

    const auto entries = restart(QStringLiteral("Marked 1 stale pending transcription(s) as failed"));
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].status, QStringLiteral("failed"));
    EXPECT_EQ(entries[0].text, kInterrupted);
    EXPECT_GT(entries[0].duration, static_cast<double>(spoken.size()) / 16000 - 0.5);
    EXPECT_TRUE(QFileInfo::exists(entries[0].audioPath));

    const StoredEntry retried = retry();
    EXPECT_EQ(retried.status, QStringLiteral("complete"));
    EXPECT_LT(WordErrorRate::of(said, retried.text), 0.2) << retried.text.toStdString();
}

// A logout (TERM) while the key is held and the words still come: before the app ends, the recording is
// completed with the lookback and everything said up to the signal, its header final, so that any reader
// (and the next start's retry) gets as much audio as the key was held. Only the words still in the pipe
// and the sound server at the signal may be missing, not the last seconds.
TEST_F(InterruptedDictationEndToEndTest, ATermWhileTheKeyIsHeldCompletesTheRecordingWithEverythingSaid) {
    ASSERT_TRUE(QuelvoxProcess::writeSettings(m_home, {{QStringLiteral("KeepMicReady"), true}}));
    const auto spoken = fliteSpeech(kSentence + u' ' + kSentence, m_home.path());
    constexpr std::size_t kRate = 16000;
    // Long enough that the signal comes while the words still come.
    ASSERT_GT(spoken.size(), 6 * kRate);
    const QString recordings = m_home.filePath(QStringLiteral("data/com.quelvox.app/Recordings"));

    QElapsedTimer held;
    std::size_t saidAtTheSignal = 0;
    {
        QuelvoxProcess quelvox(m_home);
        ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();
        ASSERT_TRUE(quelvox.logged(QStringLiteral("Standby active"))) << quelvox.output().toStdString();
        // The lookback fills for longer than it holds.
        quelvox.pump(1500ms);
        const qsizetype pressedAt = quelvox.output().size();
        m_keyboard.press(XK_Control_R);
        held.start();
        m_microphone->say(spoken);
        ASSERT_TRUE(quelvox.logged(QStringLiteral("lookback samples"), 20s, pressedAt))
            << quelvox.output().toStdString();
        // Well into the words, and well before their end.
        const QDeadlineTimer speaking(30s);
        while (spoken.size() - m_microphone->unsaid() < 4 * kRate && !speaking.hasExpired()) {
            quelvox.pump(20ms);
        }
        saidAtTheSignal = spoken.size() - m_microphone->unsaid();
        ASSERT_GT(m_microphone->unsaid(), kRate) << "the words ended before the signal";
        const double heldSeconds = static_cast<double>(held.elapsed()) / 1000;
        ASSERT_TRUE(quelvox.quit()) << quelvox.output().toStdString();
        m_keyboard.release(XK_Control_R);
        const QByteArray output = quelvox.output();
        EXPECT_TRUE(output.contains("Recording completed for the quit")) << output.toStdString();

        const QStringList files = QDir(recordings).entryList({QStringLiteral("*.wav")}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << files.join(u',').toStdString();
        const QString path = recordings + u'/' + files[0];
        const auto found = WavFileRepair::inspect(path);
        EXPECT_EQ(found.status, WavFileRepair::Status::intact) << "the header holds the final sizes";

        // As long as the key was held, plus the lookback the recording began with. The catch-up and the
        // start's own delay keep it within a few tenths of that.
        const QRegularExpressionMatch lookback =
            QRegularExpression(QStringLiteral("Flushed (\\d+) lookback samples")).match(QString::fromUtf8(output));
        ASSERT_TRUE(lookback.hasMatch()) << output.toStdString();
        const double lookbackSeconds = lookback.captured(1).toDouble() / kRate;
        EXPECT_GT(lookbackSeconds, 0.5);
        const auto samples = AudioTestFiles::soxSamples(path);
        const double seconds = static_cast<double>(samples.size()) / kRate;
        std::cout << "held " << heldSeconds << " s, lookback " << lookbackSeconds << " s, recording " << seconds
                  << " s\n";
        EXPECT_NEAR(seconds, heldSeconds + lookbackSeconds, 0.4);

        // Every word said before the signal, sample for sample (the pipe microphone delivers them exactly),
        // as a reader that trusts the header reads them.
        const auto expected = PulseSession::recorded(spoken);
        const auto firstSound = [](const std::vector<std::int16_t>& run) {
            return std::find_if(run.begin(), run.end(), [](std::int16_t s) { return s != 0; }) - run.begin();
        };
        const std::ptrdiff_t offset = firstSound(samples) - firstSound(expected);
        ASSERT_GE(offset, 0);
        const std::size_t kept = std::min(samples.size() - static_cast<std::size_t>(offset), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(kept),
                               samples.begin() + offset));
        // What was still on its way at the signal: the pipe, the sound server's fragment.
        EXPECT_GE(kept + kRate / 10, saidAtTheSignal) << kept << " of " << saidAtTheSignal << " samples said";
    }
    m_microphone.reset();

    // The next start offers all of it as an interrupted dictation.
    const auto entries = restart(QStringLiteral("Recovered interrupted recording"));
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].text, kInterrupted);
    EXPECT_GT(entries[0].duration, static_cast<double>(saidAtTheSignal) / kRate);
}

// The session's quit (TERM at a logout) while a dictation waits in memory because the disk was full: the
// app asks nothing, stores the dictation in its last moment now that there is room, and ends.
TEST_F(InterruptedDictationEndToEndTest, ATermWithADictationKeptInMemoryStoresItBeforeTheEnd) {
    SmallTmpfs disk(DataStoreOpener::kMinimumFreeBytes + 8 * 1024 * 1024);
    if (!disk.available()) {
        GTEST_SKIP() << "no small disk to fill: " << disk.whyNot().toStdString();
    }
    QuelvoxProcess::Options onTheSmallDisk;
    onTheSmallDisk.environment.insert(QStringLiteral("XDG_DATA_HOME"), disk.path());
    const QString store = disk.filePath(QStringLiteral("com.quelvox.app/default.store"));
    const auto spoken = fliteSpeech(kSentence, m_home.path());
    {
        QuelvoxProcess quelvox(m_home, onTheSmallDisk);
        ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();
        m_keyboard.press(XK_Control_R);
        ASSERT_TRUE(quelvox.logged(QStringLiteral("Device info"))) << quelvox.output().toStdString();
        m_microphone->say(spoken);
        waitUntilSilent(quelvox);
        quelvox.pump(300ms);  // the last blocks reach the recording
        // The disk fills as the key goes up: neither the entry nor its text finds room.
        ASSERT_TRUE(disk.fill());
        m_keyboard.release(XK_Control_R);
        ASSERT_TRUE(quelvox.logged(QStringLiteral("its text stays in memory"))) << quelvox.output().toStdString();
        ASSERT_TRUE(quelvox.logged(QStringLiteral("Dictation steps ended after the stop")))
            << quelvox.output().toStdString();
        EXPECT_FALSE(quelvox.output().contains("is saved now")) << "saved before the quit";

        disk.unfill();
        ASSERT_TRUE(quelvox.quit()) << "the quit waited for an answer\n" << quelvox.output().toStdString();
        EXPECT_TRUE(quelvox.output().contains("The dictation kept in memory was saved before quitting"))
            << quelvox.output().toStdString();
    }
    const auto entries = storedEntries(store);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].status, QStringLiteral("complete"));
    EXPECT_LT(WordErrorRate::of(kSentence, entries[0].text), 0.3) << entries[0].text.toStdString();
}

// Whether the test session's speaker is muted, and a guard that leaves it unmuted whatever a case did.
bool speakerMuted() {
    return PulseCommands::pactl({QStringLiteral("get-sink-mute"), QStringLiteral("spk")}) ==
           QLatin1String("Mute: yes");
}

struct SpeakerUnmutedAtEnd {
    ~SpeakerUnmutedAtEnd() {
        PulseCommands::pactl({QStringLiteral("set-sink-mute"), QStringLiteral("spk"), QStringLiteral("0")});
    }
};

// With "Mute System Audio While Recording" on, a kill while the key is held leaves the session's speaker
// muted, and nothing of the killed run can unmute it. The next start gives it back before anything else.
TEST_F(InterruptedDictationEndToEndTest, AKillWhileTheOutputIsMutedGivesItBackAtTheNextStart) {
    using PulseCommands::pactl;
    const SpeakerUnmutedAtEnd unmuteAtEnd;
    pactl({QStringLiteral("set-sink-mute"), QStringLiteral("spk"), QStringLiteral("0")});
    ASSERT_TRUE(QuelvoxProcess::writeSettings(m_home, {{QStringLiteral("isSystemMuteEnabled"), true}}));
    const auto spoken = fliteSpeech(kSentence, m_home.path());
    {
        auto quelvox = startSpeaking(spoken);
        const QDeadlineTimer muting(10s);
        while (!speakerMuted() && !muting.hasExpired()) {
            quelvox->pump(20ms);
        }
        EXPECT_TRUE(speakerMuted()) << quelvox->output().toStdString();
        quelvox->killHard();
        m_keyboard.release(XK_Control_R);
    }
    m_microphone.reset();
    ASSERT_TRUE(speakerMuted());

    QuelvoxProcess again(m_home);
    EXPECT_TRUE(again.logged(QStringLiteral("Gave back output spk"))) << again.output().toStdString();
    EXPECT_FALSE(speakerMuted());
    EXPECT_TRUE(again.logged(QStringLiteral("Recovered interrupted recording"))) << again.output().toStdString();
    EXPECT_TRUE(again.quit());
}

// A quit (the session's TERM) while a dictation has the speaker muted gives it back before the program
// ends, whether the key is still held or the recording has stopped and its unmute waits out the
// resumption delay (here ten minutes, far beyond the quit): nothing of the program is left to unmute it
// later, and nothing is left written down for the next start.
TEST_F(InterruptedDictationEndToEndTest, AQuitGivesBackTheOutputItMuted) {
    using PulseCommands::pactl;
    const SpeakerUnmutedAtEnd unmuteAtEnd;
    const auto spoken = fliteSpeech(kSentence, m_home.path());
    const QString note = m_home.filePath(QStringLiteral("data/com.quelvox.app/.outputs-muted-while-recording"));
    struct Case {
        const char* name;
        bool keyHeld;
    };
    for (const Case c : {Case{"while the key is held", true}, Case{"before the delayed unmute", false}}) {
        SCOPED_TRACE(c.name);
        pactl({QStringLiteral("set-sink-mute"), QStringLiteral("spk"), QStringLiteral("0")});
        ASSERT_TRUE(QuelvoxProcess::writeSettings(
            m_home, {{QStringLiteral("isSystemMuteEnabled"), true}, {QStringLiteral("audioResumptionDelay"), 600}}));
        auto quelvox = startSpeaking(spoken);
        const QDeadlineTimer muting(10s);
        while (!speakerMuted() && !muting.hasExpired()) {
            quelvox->pump(20ms);
        }
        ASSERT_TRUE(speakerMuted()) << quelvox->output().toStdString();
        if (!c.keyHeld) {
            waitUntilSilent(*quelvox);
            quelvox->pump(300ms);  // the last blocks reach the recording
            const qsizetype releasedAt = quelvox->output().size();
            m_keyboard.release(XK_Control_R);
            ASSERT_TRUE(quelvox->logged(QStringLiteral("Starting transcription"), 20s, releasedAt))
                << quelvox->output().toStdString();
            EXPECT_TRUE(speakerMuted()) << "the unmute waits out the delay";
        }
        ASSERT_TRUE(QFileInfo::exists(note));

        EXPECT_TRUE(quelvox->quit()) << quelvox->output().toStdString();
        EXPECT_FALSE(speakerMuted()) << quelvox->output().toStdString();
        EXPECT_TRUE(quelvox->output().contains("Gave back output spk")) << quelvox->output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(note)) << "the next start finds nothing to give back";
        m_keyboard.release(XK_Control_R);
        quelvox.reset();
        m_microphone.reset();
        m_microphone = std::make_unique<PacedMicrophone>(qgetenv("QUELVOX_TEST_MIC_FIFO").toStdString());
    }
}

// A dictation the user cancelled is gone at once: its recording deleted, its entry (when it had one)
// removed, and the next start takes nothing of it back, unlike a dictation cut off by a kill.
TEST_F(InterruptedDictationEndToEndTest, ACancelledDictationIsNotTakenBackAtTheNextStart) {
    const auto spoken = fliteSpeech(kSentence, m_home.path());
    ASSERT_GT(spoken.size(), 16000U * 3);
    enum class Way { escapeWhileRecording, chordWhileRecording, cancelCommand, escapeWhileRecognising };
    struct Case {
        const char* name;
        Way way;
    };
    const Case cases[] = {
        {"Escape while recording", Way::escapeWhileRecording},
        {"Right Control with C a second in", Way::chordWhileRecording},
        {"the cancel command", Way::cancelCommand},
        {"Escape while the words are recognised", Way::escapeWhileRecognising},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString recordings = home.filePath(QStringLiteral("data/com.quelvox.app/Recordings"));
        if (c.way == Way::escapeWhileRecognising) {
            // The test model decodes for seconds at least: time enough to cancel while it runs.
            ASSERT_FIXTURE(model, "speech/for-tests-ggml-tiny.en.bin");
            const QString models = home.filePath(QStringLiteral("data/com.quelvox.app/WhisperModels"));
            ASSERT_TRUE(QDir().mkpath(models));
            ASSERT_TRUE(QFile::copy(model, models + QStringLiteral("/for-tests-ggml-tiny.en.bin")));
            ASSERT_TRUE(QuelvoxProcess::writeSettings(
                home, {{QStringLiteral("SelectedTranscriptionModel"), QStringLiteral("for-tests-ggml-tiny.en")}}));
        }
        const QString store = QuelvoxProcess::storeOf(home);
        const auto recordingsLeft = [&] {
            return QDir(recordings).entryList({QStringLiteral("*.wav"), QStringLiteral("*.m4a")});
        };
        {
            QuelvoxProcess quelvox(home);
            ASSERT_TRUE(quelvox.logged(QStringLiteral("Triggers ready"))) << quelvox.output().toStdString();
            const qsizetype pressedAt = quelvox.output().size();
            m_keyboard.press(XK_Control_R);
            ASSERT_TRUE(quelvox.logged(QStringLiteral("Device info"), std::chrono::seconds(20), pressedAt))
                << quelvox.output().toStdString();
            m_microphone->say(spoken);
            if (c.way == Way::escapeWhileRecognising) {
                waitUntilSilent(quelvox);
                quelvox.pump(300ms);
                m_keyboard.release(XK_Control_R);
                std::vector<StoredEntry> entries;
                const QDeadlineTimer stopping(20s);
                while (entries.empty() && !stopping.hasExpired()) {
                    quelvox.pump(5ms);
                    entries = storedEntries(store);
                }
                ASSERT_EQ(entries.size(), 1U) << quelvox.output().toStdString();
                ASSERT_EQ(entries[0].status, QStringLiteral("pending")) << "recognition ended before the cancel";
                const qsizetype cancelledAt = quelvox.output().size();
                m_keyboard.tap(XK_Escape);
                ASSERT_TRUE(quelvox.logged(QStringLiteral("Cancelling from state transcribing"),
                                           std::chrono::seconds(20), pressedAt))
                    << quelvox.output().toStdString();
                ASSERT_TRUE(quelvox.logged(QStringLiteral("Cancel complete"), std::chrono::seconds(20), cancelledAt))
                    << quelvox.output().toStdString();
            } else {
                const QDeadlineTimer speaking(1500ms);
                while (!speaking.hasExpired()) {
                    quelvox.pump(20ms);
                }
                switch (c.way) {
                case Way::escapeWhileRecording:
                    m_keyboard.tap(XK_Escape);
                    break;
                case Way::chordWhileRecording:
                    m_keyboard.tap(XK_c);
                    break;
                case Way::cancelCommand:
                    EXPECT_EQ(
                        QuelvoxProcess::command(home, {QStringLiteral("--dictate"), QStringLiteral("cancel")}).exitCode,
                        0);
                    break;
                case Way::escapeWhileRecognising:
                    break;
                }
                m_keyboard.release(XK_Control_R);
                ASSERT_TRUE(quelvox.logged(QStringLiteral("Cancel complete"), std::chrono::seconds(20), pressedAt))
                    << quelvox.output().toStdString();
            }
            // At once: not when recognition ends, not at the next start.
            EXPECT_TRUE(recordingsLeft().isEmpty()) << recordingsLeft().join(u',').toStdString();
            EXPECT_TRUE(storedEntries(store).empty());
            EXPECT_TRUE(quelvox.quit());
        }
        m_microphone.reset();
        m_microphone = std::make_unique<PacedMicrophone>(qgetenv("QUELVOX_TEST_MIC_FIFO").toStdString());

        QuelvoxProcess again(home);
        EXPECT_TRUE(again.logged(QStringLiteral("Resetting recording state on launch")))
            << again.output().toStdString();
        EXPECT_TRUE(again.quit());
        EXPECT_TRUE(storedEntries(store).empty());
        EXPECT_TRUE(recordingsLeft().isEmpty());
    }
}

}  // namespace
