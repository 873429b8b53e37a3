#pragma once

#include "ShotClock.h"
#include "core/RecordingState.h"
#include "recognition/ModelDownloadResult.h"
#include "recognition/TranscriptionModel.h"
#include "ui/common/ViewEnvironment.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class GlobalInput;
class GlobalShortcuts;
class HotkeyManager;
class MenuBarActions;
class MenuBarManager;
class ModelStore;
class ShotAudio;
class ShotTranscriptionState;
struct AudioPaneServices;
class TranscriptionState;
class UserDefaults;

// Everything a page needs to be drawn, with nothing of the user's: settings, store and recordings in a
// temporary folder, the fixed clock, a store seeded with the demo entries and a dictation controller
// over them that never touches a microphone.
class ShotEnvironment {
public:
    // Before the QApplication exists: offscreen drawing at `scale`, private settings and data folders,
    // no sound server.
    static void prepareProcess(double scale);

    // `entries` demo entries in the store (0 for an empty history).
    explicit ShotEnvironment(int entries);
    ~ShotEnvironment();

    ViewEnvironment view();

    UserDefaults& defaults();
    ShotClock& clock() { return m_clock; }
    ModelStore& store() { return *m_store; }
    TranscriptionState& transcriptionState();
    // The controller's state as a picture needs it ("recording", "transcribing").
    void setRecordingState(RecordingState state);
    // A model download's progress as the controller publishes it ("<name>_main" → 0…1).
    void publishDownloadProgress(const QString& key, double value);
    // A download of the model that ended in that failure, as the controller ends one.
    void failDownload(const LocalModel& model, ModelDownloadFailure failure);
    MenuBarManager& menuBarManager() { return *m_menuBarManager; }
    // The recording-key settings over global input that grabs nothing.
    HotkeyManager& hotkeyManager() { return *m_hotkeyManager; }
    // The tray's actions over this environment, made on first use.
    MenuBarActions& menuBarActions();
    // The Sound & Mic tab's objects, with three microphones or none. Made on first use; the first call
    // decides.
    AudioPaneServices& audio(bool withMicrophones);
    QString folder() const;
    bool seeded() const { return m_seeded; }

private:
    ShotClock m_clock;
    std::unique_ptr<ModelStore> m_store;
    std::unique_ptr<ShotTranscriptionState> m_transcriptionState;
    std::unique_ptr<MenuBarManager> m_menuBarManager;
    std::unique_ptr<GlobalInput> m_globalInput;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    std::unique_ptr<HotkeyManager> m_hotkeyManager;
    std::unique_ptr<MenuBarActions> m_menuBarActions;
    std::unique_ptr<ShotAudio> m_audio;
    bool m_seeded = false;
};
