#pragma once

#include "../audio/FakeAudioHal.h"
#include "RecordingDictationPeers.h"
#include "ScriptedEngine.h"
#include "ScriptedRecorder.h"
#include "audio/AudioDeviceManager.h"
#include "audio/MediaPauseHook.h"
#include "audio/OutputMuteHook.h"
#include "audio/ToastPresenter.h"
#include "cleanup/WordReplacement.h"
#include "controller/TranscriptionState.h"
#include "core/NotificationManager.h"
#include "core/Transcription.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/Workspace.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"
#include "recognition/NativeAppleTranscriptionService.h"
#include "recognition/SpeechAnalyzer.h"
#include "recognition/TranscriptionPerformanceGuard.h"
#include "recognition/TranscriptionServiceRegistry.h"
#include "support/FakeClock.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <gtest/gtest.h>

// The guard's verdict as the test sets it; the real guard's rules have their own tests.
class ScriptedGuard final : public TranscriptionPerformanceGuard {
public:
    using TranscriptionPerformanceGuard::TranscriptionPerformanceGuard;
    Decision verdict = Decision::noAction();
    std::optional<TranscriptionModel> systemSpeech;
    QStringList switchedFrom;
    Decision evaluate(double, double, bool, bool, const TranscriptionModel&) override { return verdict; }
    void commitSwitch(const TranscriptionModel& from, double) override { switchedFrom << from.name(); }
    std::optional<TranscriptionModel> appleSpeechModel() const override { return systemSpeech; }
};

// Writes down the warm-up requests instead of loading a model.
class ObservedState final : public TranscriptionState {
public:
    using TranscriptionState::TranscriptionState;
    QStringList warmUpReasons;
    void warmUpLocalModelInBackground(const QString& reason) override { warmUpReasons << reason; }
    QCoro::Task<> runPipeline(Transcription* entry) { return transcribeAudio(entry); }
};

// A controller on a real store, real settings file and real cleanup, with a scripted recorder, a
// scripted system speech engine, recording peers and a fake clock.
class DictationFixture : public ::testing::Test {
public:
    struct Note {
        QString title;
        NotificationType type;
        double seconds;
    };

    DictationFixture()
        : m_defaults(m_dir.filePath(QStringLiteral("defaults.json"))),
          m_notes(m_clock),
          m_guard(
              m_defaults, m_clock, m_dir.filePath(QStringLiteral("slow-runs.log")), [] { return true; },
              [] { return QString(); }) {
        m_defaults.registerDefaults({{QStringLiteral("IsTextFormattingEnabled"), true},
                                     {QStringLiteral("RemoveFillerWords"), true},
                                     {QStringLiteral("AutoLearnCorrections"), true},
                                     {QStringLiteral("TranscriptionRetentionDays"), 7},
                                     {QStringLiteral("FloatingRecorderEnabled"), true},
                                     {QStringLiteral("NotchRecorderEnabled"), false},
                                     {QStringLiteral("MenuBarRecorderEnabled"), true}});
        m_defaults.setString(QStringLiteral("SelectedTranscriptionModel"), QStringLiteral("apple-speech"));
        m_hal.addSource(1, QStringLiteral("mic"), QStringLiteral("Mic"));
        m_hal.defaultSourceId = 1;
        m_devices = std::make_unique<AudioDeviceManager>(
            AudioDeviceManager::Services{m_hal, m_defaults, m_center, ToastPresenter::none()});
        // On disk, so that a test can refuse a save with a trigger planted through a second connection.
        m_store = std::move(
            ModelStore::open(m_dir.filePath(QStringLiteral("default.store")),
                             ModelSchema(QVersionNumber(1, 0, 0), {Transcription::schema(), WordReplacement::schema()}))
                .value());
        m_context = std::make_unique<ModelContext>(*m_store);
        QObject::connect(&m_notes, &NotificationManager::currentTitleChanged, [this] {
            if (m_notes.currentTitle()) {
                m_shownNotes.push_back({*m_notes.currentTitle(), NotificationType::info, 0});
            }
        });
        QObject::connect(&m_notes, &NotificationManager::currentTypeChanged, [this] {
            if (!m_shownNotes.empty() && m_notes.currentType()) {
                m_shownNotes.back().type = *m_notes.currentType();
            }
        });
    }

    ~DictationFixture() override { finishPendingWork(); }

    // Lets every pending expiry (notes, delayed calls) run while its owner still exists, so no suspended
    // task outlives the fake clock it waits on. A fixture with members of its own that such work uses (a
    // paste's tracker) calls it in its own destructor, before they go.
    void finishPendingWork() {
        m_state.reset();
        m_clock.advance(Clock::seconds(3600));
        settle();
    }

    // Made on first use so that a test can change settings and peers first.
    Workspace* m_workspace = nullptr;
    DataStoreOpening::Mode m_storeMode = DataStoreOpening::Mode::normal;

    ObservedState& state() {
        if (!m_state) {
            makeState();
        }
        return *m_state;
    }

    void makeState() {
        TranscriptionState::Services services{
            .clock = m_clock,
            .defaults = m_defaults,
            .notifications = m_center,
            .notes = m_notes,
            .performanceGuard = m_guard,
            .peers = m_peers,
            .workspace = m_workspace,
            .applicationFolder = m_dir.filePath(QStringLiteral("app")),
            .makeRecorder =
                [this] {
                    auto recorder = std::make_unique<ScriptedRecorder>(
                        Recorder::Services{m_hal, *m_devices, m_clock, m_defaults, m_center, m_notes,
                                           ToastPresenter::none(), MediaPauseHook::none(), OutputMuteHook::none()});
                    m_recorder = recorder.get();
                    return recorder;
                },
            .makeRegistry =
                [this](TranscriptionState* state, const QString& models) {
                    return std::make_unique<TranscriptionServiceRegistry>(
                        state->modelFileLookup(), models,
                        [this]() -> std::unique_ptr<TranscriptionService> {
                            if (m_realSystemSpeech) {
                                return std::make_unique<NativeAppleTranscriptionService>(
                                    std::make_unique<SpeechAnalyzer>(SpeechAnalyzer::defaultModelDirectory(),
                                                                     m_holdSystemSpeechPreparation),
                                    m_defaults);
                            }
                            auto engine = std::make_unique<ScriptedEngine>();
                            m_engine = engine.get();
                            return engine;
                        },
                        m_localOptions);
                },
            .paragraphFormatter = [](const QString& text) { return text; },
            .storeMode = m_storeMode,
            .systemSpeechInstalled = [this] { return m_systemSpeechInstalled; },
        };
        m_state = std::make_unique<ObservedState>(*m_context, services);
        // The registry makes its engine on first use; make it now so tests can script it.
        m_state->serviceRegistry()->nativeAppleTranscriptionService();
    }

    ScriptedRecorder& recorder() {
        state();
        return *m_recorder;
    }
    ScriptedEngine& engine() {
        state();
        return *m_engine;
    }

    // Runs a trigger to its end, or as far as it gets before something holds it.
    void trigger() {
        state().handleToggleMiniRecorder();
        settle();
    }
    void settle() { FakeClock::flushQueuedWork(); }
    void advance(double seconds) {
        m_clock.advance(Clock::seconds(seconds));
        settle();
    }

    std::vector<Transcription*> entries() { return m_context->fetch<Transcription>({}).value(); }
    QStringList noteTitles() const {
        QStringList titles;
        for (const Note& note : m_shownNotes) {
            titles << note.title;
        }
        return titles;
    }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    FakeAudioHal m_hal;
    // Whether System Speech's language model is there (the scripted engine stands in for the recogniser).
    bool m_systemSpeechInstalled = true;
    UserDefaults m_defaults;
    NotificationCenter m_center;
    NotificationManager m_notes;
    ScriptedGuard m_guard;
    RecordingDictationPeers m_peers;
    std::unique_ptr<AudioDeviceManager> m_devices;
    std::unique_ptr<ModelStore> m_store;
    std::unique_ptr<ModelContext> m_context;
    std::unique_ptr<ObservedState> m_state;
    ScriptedRecorder* m_recorder = nullptr;
    ScriptedEngine* m_engine = nullptr;
    // The real system speech engine instead of the scripted one (set before the controller is made).
    bool m_realSystemSpeech = false;
    // For the real whisper engine, which local models use (where it finds the silence gate's model).
    LocalTranscriptionService::Options m_localOptions;
    // Runs on the real engine's worker before its preparation loads the recogniser: a test holds it there.
    std::function<void()> m_holdSystemSpeechPreparation;
    std::vector<Note> m_shownNotes;
};
