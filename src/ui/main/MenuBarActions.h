#pragma once

#include "ui/common/ViewEnvironment.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <functional>

class ApplicationWorkspace;
class AudioDeviceManager;
class LoginItem;
class QAction;
class QMenu;
class QuitConfirmation;
class SoundManager;
class UpdateMonitor;

// The everyday actions of the tray, shared by its popup and its context menu so that both always say
// and do the same: start or stop a dictation (stop or cancel one that records), reset the recorder's place, paste the newest entry, open
// the window on a page, the taskbar icon, launch at login, feedback, updates and quit (which asks first
// while a dictation waits for room on the disk, see QuitConfirmation); and the four selector menus (model,
// microphone, cue sounds, recording key), whose marks are worked out afresh each time one opens.
class MenuBarActions : public QObject {
    Q_OBJECT

public:
    struct Services {
        AudioDeviceManager& devices;
        SoundManager& sounds;
        UpdateMonitor& updates;
        LoginItem& loginItem;
        // The program the user works in, which a paste from the popup goes back to.
        ApplicationWorkspace& workspace;
        // Ends the app once "Quit Quelvox" is confirmed.
        std::function<void()> quit = [] { QCoreApplication::quit(); };

        // The process's shared ones.
        static Services standard();
    };

    static constexpr double kFeedbackDelaySeconds = 0.3;

    MenuBarActions(ViewEnvironment environment, Services services, QObject* parent = nullptr);
    ~MenuBarActions() override;

    QAction* toggleRecorder() const { return m_toggleRecorder; }
    // Offered only while a dictation records: the ways out of it, named as what they do.
    QAction* stopRecording() const { return m_stopRecording; }
    QAction* cancelRecording() const { return m_cancelRecording; }
    QAction* resetRecorderPosition() const { return m_resetRecorderPosition; }
    QAction* pasteLastTranscription() const { return m_pasteLastTranscription; }
    QAction* history() const { return m_history; }
    QAction* settings() const { return m_settings; }
    QAction* taskbarIcon() const { return m_taskbarIcon; }
    QAction* launchAtLogin() const { return m_launchAtLogin; }
    QAction* sendFeedback() const { return m_sendFeedback; }
    QAction* checkForUpdates() const { return m_checkForUpdates; }
    QAction* quit() const { return m_quit; }
    // What "Quit Quelvox" does: quits, or first asks while a dictation is not saved yet.
    QuitConfirmation* quitConfirmation() const { return m_quitConfirmation; }

    QMenu* modelMenu() const { return m_modelMenu; }
    QMenu* audioInputMenu() const { return m_audioInputMenu; }
    QMenu* soundMenu() const { return m_soundMenu; }
    QMenu* hotkeyMenu() const { return m_hotkeyMenu; }

    // The selector menus' current contents, as they are built when a menu opens.
    void rebuildModelMenu();
    void rebuildAudioInputMenu();
    void rebuildSoundMenu();
    void rebuildHotkeyMenu();

    // The sound menu's symbol: "speaker.wave.2", or "speaker.slash" while cues are muted.
    QString soundSymbol() const;

    // Reads the login item again (each time the popup or menu opens).
    void refreshLaunchAtLogin();

    ViewEnvironment environment() const { return m_environment; }
    SoundManager& sounds() const { return m_services.sounds; }
    AudioDeviceManager& devices() const { return m_services.devices; }
    ApplicationWorkspace& workspace() const { return m_services.workspace; }
    UpdateMonitor& updates() const { return m_services.updates; }

Q_SIGNALS:
    // Something a selector label shows changed (sound on or off).
    void selectorsChanged();

private:
    void openWindowOn(const QString& destination);
    void refreshTaskbarIcon();
    void refreshPasteLastTranscription();
    void refreshRecordingActions();
    // Ticks the theme the cues play, in place: rebuilding would delete an entry during its own click.
    void refreshSoundTicks();

    ViewEnvironment m_environment;
    Services m_services;
    QAction* m_toggleRecorder;
    QAction* m_stopRecording;
    QAction* m_cancelRecording;
    QAction* m_resetRecorderPosition;
    QAction* m_pasteLastTranscription;
    QAction* m_history;
    QAction* m_settings;
    QAction* m_taskbarIcon;
    QAction* m_launchAtLogin;
    QAction* m_sendFeedback;
    QAction* m_checkForUpdates;
    QAction* m_quit;
    QuitConfirmation* m_quitConfirmation;
    // Top-level menus: nothing owns them but us.
    QMenu* m_modelMenu;
    QMenu* m_audioInputMenu;
    QMenu* m_soundMenu;
    QMenu* m_hotkeyMenu;
};
