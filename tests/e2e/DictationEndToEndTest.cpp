#include "../audio/PulseSession.h"
#include "../controller/RecordingDictationPeers.h"
#include "audio/Recorder.h"
#include "audio/RecordingSounds.h"
#include "cleanup/WordReplacement.h"
#include "controller/TranscriptionState.h"
#include "core/AppNotifications.h"
#include "core/Transcription.h"
#include "platform/audio/AudioHal.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "polish/LocalPolishService.h"
#include "recognition/TranscriptionServiceRegistry.h"
#include "support/Eventually.h"
#include "support/Fixtures.h"
#include "support/FliteSpeech.h"
#include "support/IsolatedSettings.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/MemoryStore.h"
#include "support/RecordingSoundPrinter.h"
#include "support/WordErrorRate.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

// Whole dictations with the real parts: the recorder on the session's pipe microphone, the real speech
// engines, the real cleanup chain and store, and M4A conversion. Only insertion and the other later
// subsystems are the recording fake.

namespace {

using namespace std::chrono_literals;

class DictationEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PulseSession::available()) << "runs inside scripts/test-session";
        // The settings are the process's own: other test processes of the session use the same folders.
        isolateStandardDefaults();
        m_store = openMemoryStore({Transcription::schema(), WordReplacement::schema()});
        ASSERT_TRUE(m_store);
        m_context = std::make_unique<ModelContext>(*m_store);
        UserDefaults::standard().setBool(QStringLiteral("KeepMicReady"), false);
        UserDefaults::standard().setBool(QStringLiteral("isPauseMediaEnabled"), false);
        UserDefaults::standard().setBool(QStringLiteral("isSystemMuteEnabled"), false);
        NotificationCenter::defaultCenter().addObserver(AppNotifications::transcriptionCompleted, &m_observer,
                                                        [this](const Notification&) { ++m_completed; });
    }

    void makeState(const QString& modelName) {
        UserDefaults::standard().setString(QStringLiteral("SelectedTranscriptionModel"), modelName);
        TranscriptionState::Services services = TranscriptionState::Services::standard(m_peers);
        services.workspace = nullptr;
        services.applicationFolder = m_dir.filePath(QStringLiteral("app"));
        m_state = std::make_unique<TranscriptionState>(*m_context, services);
        ASSERT_TRUE(m_state->currentTranscriptionModel());
        ASSERT_EQ(m_state->currentTranscriptionModel()->name(), modelName);
    }

    // The whisper engine on the test model, which has no weights: it hears nothing and decodes slowly.
    void useWhisperTestModel() {
        ASSERT_FIXTURE(model, "speech/for-tests-ggml-tiny.en.bin");
        const QString models = m_dir.filePath(QStringLiteral("app/WhisperModels"));
        ASSERT_TRUE(QDir().mkpath(models));
        ASSERT_TRUE(QFile::copy(model, models + QStringLiteral("/for-tests-ggml-tiny.en.bin")));
        makeState(QStringLiteral("for-tests-ggml-tiny.en"));
    }

    std::vector<std::int16_t> speech(const QString& text) { return fliteSpeech(text, m_dir.path()); }

    // Starts a dictation, speaks into the microphone and stops; returns once the stop is under way.
    // `beforeTheStop` runs once the speech is in the recording.
    void speakAndStop(const std::vector<std::int16_t>& samples, const std::function<void()>& beforeTheStop = {}) {
        const int startsBefore = m_peers.count(QStringLiteral("warnIfInputLevelLow"));
        m_state->handleToggleMiniRecorder();
        // The recorder has started once the controller warns about a low level (which comes after it).
        ASSERT_TRUE(
            eventually([&] { return m_peers.count(QStringLiteral("warnIfInputLevelLow")) > startsBefore; }, 10s));
        ASSERT_EQ(m_state->recordingState(), RecordingState::recording);
        PulseSession::writeToMicrophone(samples);
        // The pipe delivers at once; let the last blocks reach the file before the stop.
        runEventsFor(400ms);
        if (beforeTheStop) {
            beforeTheStop();
        }
        m_state->handleToggleMiniRecorder();
    }

    bool finished(std::chrono::milliseconds limit = 90s) {
        return eventually(
            [&] {
                return m_state->recordingState() == RecordingState::idle && !m_state->isMiniRecorderVisible() &&
                       m_lastEntryHasM4A();
            },
            limit);
    }

    std::vector<Transcription*> entries() { return m_context->fetch<Transcription>({}).value(); }

    std::function<bool()> m_lastEntryHasM4A = [this] {
        const auto all = entries();
        return !all.empty() && all.back()->audioFileURL().value_or(QString()).endsWith(QStringLiteral(".m4a"));
    };

    void expectStoredAsM4A(Transcription* entry, const QString& wav) {
        const QString m4a = QUrl(entry->audioFileURL().value_or(QString())).toLocalFile();
        EXPECT_TRUE(QFileInfo::exists(m4a));
        EXPECT_EQ(QFileInfo(m4a).absolutePath(), m_state->recordingsDirectory());
        EXPECT_FALSE(QFileInfo::exists(wav)) << "the WAV is replaced by its M4A copy";
    }

    QTemporaryDir m_dir;
    QObject m_observer;
    RecordingDictationPeers m_peers;
    std::unique_ptr<ModelStore> m_store;
    std::unique_ptr<ModelContext> m_context;
    std::unique_ptr<TranscriptionState> m_state;
    int m_completed = 0;
};

// Without weights no output is ever likely enough, so whisper decodes the recording again at every higher
// temperature, five decoders at a time, each to its longest output: over a minute on an idle machine,
// several on a loaded two-core one. Below the test's ctest TIMEOUT.
constexpr auto kWeightlessDecodeLimit = 360s;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");

TEST_F(DictationEndToEndTest, SystemSpeechDictationEndsInHistoryAndInsertion) {
    makeState(QStringLiteral("apple-speech"));
    const auto samples = speech(kSentence);
    LogCapture log;
    speakAndStop(samples);
    const QString wav = m_state->recordedFile().value_or(QString());
    ASSERT_TRUE(finished());

    const auto all = entries();
    ASSERT_EQ(all.size(), 1U);
    Transcription* entry = all[0];
    EXPECT_EQ(entry->transcriptionStatus(), QStringLiteral("complete"));
    EXPECT_LT(WordErrorRate::of(kSentence, entry->text()), 0.15) << entry->text().toStdString();
    EXPECT_GT(entry->duration(), 3.0);
    EXPECT_EQ(entry->transcriptionModelName(), QStringLiteral("System Speech"));
    expectStoredAsM4A(entry, wav);
    EXPECT_EQ(m_completed, 1);
    ASSERT_TRUE(eventually([&] { return !m_peers.pastes.empty(); }));
    EXPECT_EQ(m_peers.pastes[0].text, entry->text());
    EXPECT_TRUE(log.contains(QStringLiteral("decoded while recording"))) << "the text came from the live decode";
}

// Another microphone chosen mid-dictation: the recording goes on into the same file, the decode that ran
// while the user spoke stops, and the text comes from the file.
TEST_F(DictationEndToEndTest, AMicrophoneSwitchMidDictationDecodesTheFile) {
    makeState(QStringLiteral("apple-speech"));
    std::unique_ptr<AudioHal> hal = AudioHal::create();
    ASSERT_TRUE(hal->connectToServer().ok());
    const std::uint32_t paced = PulseSession::sourceId(*hal, QStringLiteral("vmic"));
    ASSERT_NE(paced, 0U);
    LogCapture log;
    speakAndStop(speech(kSentence), [&] {
        NotificationCenter::defaultCenter().post(AppNotifications::makeAudioDeviceSwitchRequired(paced));
        ASSERT_TRUE(eventually([&] { return log.contains(QStringLiteral("Successfully switched recording")); }));
    });
    ASSERT_TRUE(finished());

    const auto all = entries();
    ASSERT_EQ(all.size(), 1U);
    EXPECT_EQ(all[0]->transcriptionStatus(), QStringLiteral("complete"));
    EXPECT_LT(WordErrorRate::of(kSentence, all[0]->text()), 0.15) << all[0]->text().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Live decode stopped: device switch")));
    EXPECT_TRUE(log.contains(QStringLiteral("decoding the recording file")));
    EXPECT_FALSE(log.contains(QStringLiteral("decoded while recording")));
}

TEST_F(DictationEndToEndTest, WhisperDictationCompletesTheSameRoad) {
    ASSERT_NO_FATAL_FAILURE(useWhisperTestModel());
    speakAndStop(speech(kSentence));
    const QString wav = m_state->recordedFile().value_or(QString());
    ASSERT_TRUE(finished(kWeightlessDecodeLimit));
    const auto all = entries();
    ASSERT_EQ(all.size(), 1U);
    // A model without weights finds no words in real speech: the dictation tells the views that its recording
    // held sound, so that they blame the recogniser and not the microphone.
    EXPECT_EQ(all[0]->transcriptionStatus(), QStringLiteral("complete"));
    EXPECT_TRUE(all[0]->text().isEmpty());
    EXPECT_EQ(RecordingSounds::shared().soundOf(all[0]->id(), std::nullopt), RecordingSound::audible);
    expectStoredAsM4A(all[0], wav);
    EXPECT_EQ(m_completed, 1);
}

// Quitting while whisper decodes: the controller, its engines and then the store go away under the running
// pass. The pass is stopped, and its late answer reaches neither the gone controller nor the gone store.
TEST_F(DictationEndToEndTest, QuittingMidRecognitionStopsTheDecodeAndStoresNothing) {
    ASSERT_NO_FATAL_FAILURE(useWhisperTestModel());
    LogCapture log;
    speakAndStop(speech(kSentence));
    // The dictation's own pass has heard speech and goes on to decode it: the weightless model would
    // decode for minutes.
    const auto decoding = [&] {
        return log.contains(QStringLiteral("Silence gate: passed")) ||
               log.contains(QStringLiteral("Silence gate: VAD unavailable"));
    };
    ASSERT_TRUE(eventually(
        [&] {
            TranscriptionServiceRegistry* registry = m_state->serviceRegistry();
            return m_state->recordingState() == RecordingState::transcribing && registry &&
                   registry->hasLocalTranscriptionService() &&
                   registry->localTranscriptionService().loadedModelName().has_value() && decoding();
        },
        60s));
    ASSERT_EQ(entries().size(), 1U) << "the pending entry";
    ASSERT_FALSE(log.contains(QStringLiteral("Failed to run whisper_full")));

    m_state.reset();
    m_context.reset();
    m_store.reset();
    // The engines went with the controller and waited for the stopped pass as they went: whatever answer it
    // gave is queued by now, and is delivered here, not left to a wait of some length.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    EXPECT_TRUE(log.contains(QStringLiteral("Failed to run whisper_full"))) << "the decode was left running";
    EXPECT_EQ(m_completed, 0);
    EXPECT_TRUE(m_peers.pastes.empty());
}

TEST_F(DictationEndToEndTest, ACancelledRecognitionIsNeverPastedAndTheNextDictationCompletes) {
    makeState(QStringLiteral("apple-speech"));
    const QString cancelled = QStringLiteral("This sentence was cancelled and must never appear anywhere.");
    const QString kept = QStringLiteral("The weather is nice today.");
    const auto first = speech(cancelled);
    const auto second = speech(kept);

    LogCapture log;
    // The cancelled dictation's pipeline says how it ended, whenever its recognition came back.
    const auto cancelledPipelineEnded = [&] {
        for (const char* ending :
             {"Cancelled before transcription", "Cancelled during transcription", "Cancelled after transcription"}) {
            if (log.contains(QString::fromLatin1(ending))) {
                return true;
            }
        }
        return false;
    };

    speakAndStop(first);
    ASSERT_TRUE(eventually([&] { return m_state->recordingState() == RecordingState::transcribing; }));
    [](TranscriptionState& state) -> QCoro::Task<> { co_await state.cancelRecording(); }(*m_state);
    ASSERT_TRUE(eventually([&] { return m_state->recordingState() == RecordingState::idle; }));

    speakAndStop(second);
    ASSERT_TRUE(finished());
    ASSERT_TRUE(eventually([&] { return !m_peers.pastes.empty(); }));
    // Whatever the first recognition did meanwhile, only the second dictation reached insertion.
    ASSERT_TRUE(eventually([&] { return cancelledPipelineEnded() || m_peers.pastes.size() > 1; }))
        << "the cancelled dictation did not end as cancelled";
    ASSERT_EQ(m_peers.pastes.size(), 1U) << "the cancelled dictation was pasted too";
    EXPECT_LT(WordErrorRate::of(kept, m_peers.pastes[0].text), 0.15) << m_peers.pastes[0].text.toStdString();
    // A cancel that comes once the words are already recognised (the system engine decodes while the user
    // speaks) keeps the first entry in the history, unpasted; the newest entry is the second dictation.
    const auto all = entries();
    ASSERT_TRUE(all.size() == 1U || all.size() == 2U) << all.size();
    EXPECT_EQ(all.back()->text(), m_peers.pastes[0].text);
}

// Polish on, through a chat server on loopback: an accepted rewrite is what the entry holds and what is
// pasted; a server error leaves the dictation as recognized.
TEST_F(DictationEndToEndTest, PolishedDictationHoldsTheRewriteAndAFailedOneTheOriginal) {
    const QString rewrite = QStringLiteral("Send me the report by Friday. Call me when you get home.");
    LoopbackHttpServer server;
    server.answer(QStringLiteral("/v1/models"), LoopbackHttpServer::Answer::json(R"({"data":[{"id":"llama3.2:3b"}]})"));
    LocalPolishService::Options options;
    options.candidates = {{server.url(QStringLiteral("/v1")), QStringLiteral("Ollama"), true}};
    options.lmsCandidatePaths = {};
    LocalPolishService polish(Clock::system(), UserDefaults::standard(), options);
    m_peers.polishWith = [&polish](QString text, LocalPolishMode mode, double seconds, CancellationToken cancel) {
        return polish.polish(std::move(text), mode, seconds, std::move(cancel));
    };
    UserDefaults::standard().setBool(QStringLiteral("LocalPolishEnabled"), true);
    UserDefaults::standard().setString(QStringLiteral("LocalPolishBackend"), QStringLiteral("server"));
    UserDefaults::standard().setString(QStringLiteral("LocalPolishMode"), QStringLiteral("Notes"));
    makeState(QStringLiteral("apple-speech"));
    const auto samples = speech(kSentence);

    struct Case {
        const char* name;
        LoopbackHttpServer::Answer answer;
        bool polished;
    };
    const Case cases[] = {
        {"accepted",
         LoopbackHttpServer::Answer::json(
             R"({"id":"chatcmpl-1","object":"chat.completion","model":"llama3.2:3b","choices":[{"index":0,)"
             R"("message":{"role":"assistant","content":")" +
             rewrite.toUtf8() + R"("},"finish_reason":"stop"}]})"),
         true},
        {"server error", LoopbackHttpServer::Answer::json(R"({"error":"model not loaded"})", 500), false},
    };
    for (const Case& c : cases) {
        server.answer(QStringLiteral("/v1/chat/completions"), c.answer);
        m_peers.pastes.clear();
        speakAndStop(samples);
        ASSERT_TRUE(finished()) << c.name;
        ASSERT_TRUE(eventually([&] { return !m_peers.pastes.empty(); })) << c.name;
        ASSERT_FALSE(entries().empty()) << c.name << ": the dictation stored no entry";
        Transcription* entry = entries().back();
        EXPECT_EQ(entry->transcriptionStatus(), QStringLiteral("complete")) << c.name;
        EXPECT_EQ(m_peers.pastes[0].text, entry->text()) << c.name;
        if (c.polished) {
            EXPECT_EQ(entry->text(), rewrite) << c.name;
        } else {
            EXPECT_NE(entry->text(), rewrite) << c.name;
            EXPECT_LT(WordErrorRate::of(kSentence, entry->text()), 0.15) << entry->text().toStdString();
        }
    }
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/chat/completions")).size(), 2);
}

}  // namespace
