#pragma once

#include "../audio/FakeAudioHal.h"
#include "../audio/RecordingSoundOutput.h"
#include "audio/AudioDeviceManager.h"
#include "audio/MediaPauseHook.h"
#include "audio/OutputMuteHook.h"
#include "audio/Recorder.h"
#include "audio/SoundManager.h"
#include "audio/ToastPresenter.h"
#include "cleanup/WordReplacement.h"
#include "controller/DictationPeers.h"
#include "controller/TranscriptionState.h"
#include "core/NotificationManager.h"
#include "core/Transcription.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/LoginItem.h"
#include "platform/desktop/PermissionChecks.h"
#include "platform/store/ModelSchema.h"
#include "platform/store/ModelStore.h"
#include "recognition/TranscriptionPerformanceGuard.h"
#include "support/FakeApplicationWorkspace.h"
#include "support/FakeClock.h"
#include "support/FakeGlobalInput.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/main/MenuBarActions.h"
#include "ui/window/MenuBarManager.h"
#include "updates/UpdateMonitor.h"

#include <QTemporaryDir>
#include <QVersionNumber>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A controller whose state a test sets directly, and which writes down the downloads asked of it.
class ViewTestState final : public TranscriptionState {
public:
    using TranscriptionState::setDownloadProgress;
    using TranscriptionState::setRecordingState;
    using TranscriptionState::TranscriptionState;

    QStringList downloads;
    // When set, a download runs for real, of the model this makes of the catalogue's (a test's digest).
    std::function<LocalModel(LocalModel)> realDownload;
    QCoro::Task<> downloadModel(LocalModel model) override {
        downloads << model.name;
        if (realDownload) {
            QCoro::Task<> transfer = TranscriptionState::downloadModel(realDownload(model));
            co_await transfer;
        }
    }
};

// What a page or the main window is built from in tests: private settings, a fake clock, the app's
// store schema in memory, the default notification centre (the window listens there) and a controller
// whose recorder sits on a fake sound server.
class TestViewEnvironment {
public:
    // Where the environment keeps its files when they must be real ones (an erase of all data): the
    // settings file, the app's data folder and its store file there. Empty: a private folder and a store
    // in memory.
    struct Home {
        QString defaultsFile;
        QString applicationFolder;
    };

    explicit TestViewEnvironment(const Home& home = {})
        : m_defaults(home.defaultsFile.isEmpty() ? m_dir.filePath(QStringLiteral("defaults.json")) : home.defaultsFile),
          m_notes(m_clock),
          m_guard(
              m_defaults, m_clock, m_dir.filePath(QStringLiteral("slow-runs.log")), [] { return false; },
              [] { return QString(); }) {
        m_hal.addSource(1, QStringLiteral("mic"), QStringLiteral("Microphone"));
        m_hal.defaultSourceId = 1;
        m_devices = std::make_unique<AudioDeviceManager>(AudioDeviceManager::Services{
            m_hal, m_defaults, NotificationCenter::defaultCenter(), ToastPresenter::none()});
        const ModelSchema schema(QVersionNumber(1, 0, 0), {Transcription::schema(), WordReplacement::schema()});
        auto opened = home.applicationFolder.isEmpty()
                          ? ModelStore::openInMemory(schema)
                          : ModelStore::open(home.applicationFolder + QStringLiteral("/default.store"), schema);
        EXPECT_TRUE(opened);
        m_store = std::move(opened.value());
        TranscriptionState::Services services{
            .clock = m_clock,
            .defaults = m_defaults,
            .notifications = NotificationCenter::defaultCenter(),
            .notes = m_notes,
            .performanceGuard = m_guard,
            .peers = DictationPeers::none(),
            .workspace = nullptr,
            .applicationFolder =
                home.applicationFolder.isEmpty() ? m_dir.filePath(QStringLiteral("app")) : home.applicationFolder,
            .makeRecorder =
                [this] {
                    return std::make_unique<Recorder>(Recorder::Services{
                        m_hal, *m_devices, m_clock, m_defaults, NotificationCenter::defaultCenter(), m_notes,
                        ToastPresenter::none(), MediaPauseHook::none(), OutputMuteHook::none()});
                },
            .makeRegistry = TranscriptionState::Services::standard(DictationPeers::none()).makeRegistry,
            .paragraphFormatter = [](const QString& text) { return text; },
        };
        m_state = std::make_unique<ViewTestState>(m_store->mainContext(), services);
    }

    ~TestViewEnvironment() {
        m_menuBarManager.reset();
        m_hotkeys.reset();
        m_shortcuts.reset();
        m_sounds.reset();
        m_state.reset();
        m_clock.advance(Clock::seconds(3600));
        FakeClock::flushQueuedWork();
        // A permission check may still be asking the sound layer below on its thread.
        PermissionChecks::waitForSoundServerAnswers();
    }

    ViewEnvironment view() {
        return ViewEnvironment{
            .transcriptionState = *m_state,
            .modelContext = m_store->mainContext(),
            .defaults = m_defaults,
            .clock = m_clock,
            .hotkeyManager = m_hotkeys.get(),
            .menuBarManager = m_menuBarManager.get(),
        };
    }

    ViewTestState& state() { return *m_state; }
    UserDefaults& defaults() { return m_defaults; }
    FakeClock& clock() { return m_clock; }
    // The status notes of this environment's controller.
    NotificationManager& notes() { return m_notes; }
    ModelContext& context() { return m_store->mainContext(); }
    Recorder& recorder() { return m_state->recorder(); }
    QString folder() const { return m_dir.path(); }
    AudioDeviceManager& devices() { return *m_devices; }
    FakeAudioHal& hal() { return m_hal; }
    // What the cue sounds played.
    SoundJournal& soundJournal() { return m_journal; }
    // Cue sounds on this environment's settings, playing into a journal instead of the sound server.
    SoundManager& sounds() {
        if (!m_sounds) {
            m_sounds = std::make_unique<SoundManager>(m_defaults, m_clock, m_soundOutput, m_notes,
                                                      m_dir.filePath(QStringLiteral("CustomSounds")));
        }
        return *m_sounds;
    }
    // The recording-key settings on this environment's store, over global input that grabs nothing.
    // Built on first use; view() hands it out from then on.
    HotkeyManager& hotkeys() {
        if (!m_hotkeys) {
            m_shortcuts = std::make_unique<GlobalShortcuts>(m_defaults, &m_input);
            m_hotkeys = std::make_unique<HotkeyManager>(
                *m_state, HotkeyManager::Services{
                              .clock = m_clock,
                              .defaults = m_defaults,
                              .notifications = NotificationCenter::defaultCenter(),
                              .notes = m_notes,
                              .shortcuts = *m_shortcuts,
                              .input = m_input,
                              .pasteLastTranscription = [] {},
                              .retryLastTranscription = [] {},
                              .showMainWindow = [] { return false; },
                              .readSelection = [](std::chrono::milliseconds) -> QCoro::Task<std::optional<QString>> {
                                  co_return std::nullopt;
                              },
                          });
        }
        return *m_hotkeys;
    }
    // Tray-only mode on this environment's settings. Built on first use; view() hands it out from then on.
    MenuBarManager& menuBarManager() {
        if (!m_menuBarManager) {
            m_menuBarManager = std::make_unique<MenuBarManager>(m_defaults, m_clock);
        }
        return *m_menuBarManager;
    }
    FakeGlobalInput& globalInput() { return m_input; }
    // Launch at login, as an autostart entry in a private folder.
    LoginItem& loginItem() { return m_loginItem; }
    FakeApplicationWorkspace& workspace() { return m_workspace; }
    MenuBarActions::Services menuServices() {
        return MenuBarActions::Services{*m_devices, sounds(), UpdateMonitor::shared(), m_loginItem, m_workspace};
    }

private:
    QTemporaryDir m_dir;
    FakeClock m_clock;
    UserDefaults m_defaults;
    NotificationManager m_notes;
    TranscriptionPerformanceGuard m_guard;
    FakeAudioHal m_hal;
    std::unique_ptr<AudioDeviceManager> m_devices;
    std::unique_ptr<ModelStore> m_store;
    std::unique_ptr<ViewTestState> m_state;
    SoundJournal m_journal;
    RecordingSoundOutput m_soundOutput{m_journal};
    std::unique_ptr<SoundManager> m_sounds;
    FakeGlobalInput m_input;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    std::unique_ptr<HotkeyManager> m_hotkeys;
    std::unique_ptr<MenuBarManager> m_menuBarManager;
    LoginItem m_loginItem{m_dir.filePath(QStringLiteral("autostart")), QStringLiteral("/usr/bin/quelvox")};
    FakeApplicationWorkspace m_workspace;
};
