#pragma once

#include "hotkeys/HotkeyOption.h"
#include "platform/base/Clock.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class GlobalInput;
class GlobalShortcuts;
class NotificationCenter;
class NotificationManager;
class RecordingController;
class SessionLockWatch;
class TranscriptionState;
class UserDefaults;
class Workspace;

// Turns the recording key, the custom shortcuts, the middle-button hold and Escape into start, stop,
// hands-free and cancel calls on the dictation controller, and serves the four extra shortcuts. Created
// once, right after the controller, and kept for the life of the process; main thread only.
//
// Every trigger ends in the controller's one toggle, whose effect depends on the controller's state;
// the manager only decides when to toggle. A hold records until the key goes up; a tap shorter than
// half a second leaves the recording running hands-free until the next press. A modifier recording key
// pressed together with another key or a mouse button (Right Control + C) is the user's own shortcut,
// neither a tap nor a hold: the recording its press began is cancelled, and its release does nothing.
// The chord itself goes on to the focused program untouched.
//
// Such a key is confirmed before anything shows: its press starts the recording quietly, and only once
// the key has been held alone for kChordConfirmation (or let go alone sooner, a tap) does the dictation
// announce itself with its cue, panels and media pause. A chord before then leaves no trace at all; one
// after it cancels the dictation. A release finds nothing to stop once the dictation its press began
// has ended by itself (refused, failed, cut short), and then does nothing.
class HotkeyManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(HotkeyOption selectedHotkey1 READ selectedHotkey1 WRITE setSelectedHotkey1 NOTIFY selectedHotkey1Changed)
    Q_PROPERTY(HotkeyOption selectedHotkey2 READ selectedHotkey2 WRITE setSelectedHotkey2 NOTIFY selectedHotkey2Changed)
    Q_PROPERTY(bool isMiddleClickToggleEnabled READ isMiddleClickToggleEnabled WRITE setMiddleClickToggleEnabled NOTIFY
                   isMiddleClickToggleEnabledChanged)
    Q_PROPERTY(int middleClickActivationDelay READ middleClickActivationDelay WRITE setMiddleClickActivationDelay NOTIFY
                   middleClickActivationDelayChanged)

public:
    // What the manager is built from; tests replace any of it.
    struct Services {
        Clock& clock;
        UserDefaults& defaults;
        NotificationCenter& notifications;
        NotificationManager& notes;
        GlobalShortcuts& shortcuts;
        GlobalInput& input;
        // Null: the session counts as never locked.
        SessionLockWatch* sessionLock = nullptr;
        // Announces wakes from sleep, after which the grabs are checked; may be null.
        Workspace* workspace = nullptr;
        // The extra shortcuts' actions on the newest history entry.
        std::function<void()> pasteLastTranscription;
        std::function<void()> retryLastTranscription;
        // Brings the main window forward; false when there is none.
        std::function<bool()> showMainWindow;
        // The text selected in any application, or nothing, within `timeout`.
        std::function<QCoro::Task<std::optional<QString>>(std::chrono::milliseconds timeout)> readSelection;

        // The process's shared parts, acting on `transcriptionState`.
        static Services standard(TranscriptionState& transcriptionState, std::function<bool()> showMainWindow);
    };

    static constexpr double kBriefPressThreshold = 0.5;
    // How long a modifier recording key must be held alone before its dictation shows. Most typists press
    // a shortcut's second key well within a quarter second of its modifier, and a cue that follows the
    // press by that much still reads as its answer; the recording itself starts at the press.
    static constexpr std::chrono::milliseconds kChordConfirmation{250};
    static constexpr double kShortcutCooldownInterval = 0.5;
    // The triggers go live this long after creation, once the rest of the start-up has run.
    static constexpr std::chrono::milliseconds kSetupDelay{100};
    // On X11 a middle click pastes: without a hold time every paste would toggle a dictation.
    static constexpr int kDefaultMiddleClickActivationDelay = 100;
    // How long the selection's owner may take to hand over the selected text.
    static constexpr std::chrono::milliseconds kSelectionTimeout{200};
    // Lets the window come forward before the sheet opens on it.
    static constexpr std::chrono::milliseconds kSheetDelay{100};

    HotkeyManager(RecordingController& controller, Services services, QObject* parent = nullptr);
    ~HotkeyManager() override;

    HotkeyOption selectedHotkey1() const { return m_selectedHotkey1; }
    HotkeyOption selectedHotkey2() const { return m_selectedHotkey2; }
    bool isMiddleClickToggleEnabled() const { return m_isMiddleClickToggleEnabled; }
    int middleClickActivationDelay() const { return m_middleClickActivationDelay; }
    // Each write stores the value and runs its effect, also when the value does not change.
    void setSelectedHotkey1(HotkeyOption option);
    void setSelectedHotkey2(HotkeyOption option);
    void setMiddleClickToggleEnabled(bool enabled);
    void setMiddleClickActivationDelay(int milliseconds);

    // Our tray menu opened or closed: while it is open the shortcuts are released so that it gets its keys.
    void setMenuOpen(bool open);

    // The named shortcuts it listens to, for the controls that record them.
    GlobalShortcuts& shortcuts() const { return m_shortcuts; }
    // The keys it listens to, for the controls that show whether they arrive.
    GlobalInput& input() const { return m_input; }

    // Triggers are refused while a dictation is being recognised or its panels are going away.
    bool canProcessHotkeyAction() const;

Q_SIGNALS:
    void selectedHotkey1Changed();
    void selectedHotkey2Changed();
    void isMiddleClickToggleEnabledChanged();
    void middleClickActivationDelayChanged();

private:
    static HotkeyOption storedOption(const UserDefaults& defaults, const QString& key, HotkeyOption fallback);

    // Rebuild of every trigger: after the start delay and at each write of the choices.
    void rebuild();
    void removeAllMonitoring();
    void resetTriggerStates();
    void setupModifierKeyMonitoring();
    void setupCustomShortcutMonitoring();
    void setupMiddleClickMonitoring();
    void setupEscapeCancelMonitoring();
    void registerExtraShortcuts();
    void updateSuspension();

    // --- The modifier hotkey.
    void handleModifierKeyEvent(GlobalKey key, bool active, double eventTime);
    // `seesChords`: the route reports every other key too, so a press can wait to be confirmed.
    void processKeyPress(bool isKeyPressed, double eventTime, bool seesChords);
    void confirmPress();
    // Ends a press still waiting to be confirmed: its quiet start is discarded.
    void dropUnconfirmedPress();
    // Whether `key` belongs to a chosen recording key: one of its keys, or the other key of its kind
    // (both Control keys make one Control).
    bool isPartOfRecordingKey(GlobalKey key) const;
    void handleChord(double eventTime);
    bool quickTapStartsHandsFree() const;
    void toggle();

    // --- Custom shortcuts, middle button, Escape.
    void handleCustomShortcutKeyDown(double eventTime);
    void handleCustomShortcutKeyUp(double eventTime);
    void handleMiddleButton(int button, bool pressed, bool overOwnWindow);
    QCoro::Task<> handleEscape();

    // --- The extra shortcuts.
    QCoro::Task<> grabSelectionAndAddToDictionary();

    bool isSessionLocked() const;

    RecordingController& m_controller;
    Clock& m_clock;
    UserDefaults& m_defaults;
    NotificationCenter& m_notifications;
    NotificationManager& m_notes;
    GlobalShortcuts& m_shortcuts;
    GlobalInput& m_input;
    SessionLockWatch* m_sessionLock;
    std::function<void()> m_pasteLastTranscription;
    std::function<void()> m_retryLastTranscription;
    std::function<bool()> m_showMainWindow;
    std::function<QCoro::Task<std::optional<QString>>(std::chrono::milliseconds)> m_readSelection;

    HotkeyOption m_selectedHotkey1 = HotkeyOption::rightControl;
    HotkeyOption m_selectedHotkey2 = HotkeyOption::none;
    bool m_isMiddleClickToggleEnabled = false;
    int m_middleClickActivationDelay = kDefaultMiddleClickActivationDelay;

    // Monitors: connections to the global input, live from one rebuild to the next.
    QMetaObject::Connection m_modifierMonitor;
    QMetaObject::Connection m_chordMonitor;
    QMetaObject::Connection m_routeMonitor;
    QMetaObject::Connection m_escapeMonitor;
    QMetaObject::Connection m_middleClickMonitor;
    std::vector<QString> m_customShortcutNames;
    ScheduledCall m_setupCall;
    ScheduledCall m_middleClickTask;

    bool m_recorderActive = false;
    bool m_menuOpen = false;

    // The modifier hotkey's state machine.
    bool m_currentKeyState = false;
    std::optional<double> m_keyPressEventTime;
    double m_lastKeyEventTime = 0;
    bool m_isHandsFreeMode = false;
    // The press that is held started the dictation (rather than ending a hands-free one).
    bool m_pressStartedRecording = false;
    // The held press began a quiet start that has not been confirmed yet (see kChordConfirmation).
    bool m_awaitingConfirmation = false;
    ScheduledCall m_confirmCall;
    bool m_comboRightOptionHeld = false;
    bool m_comboRightShiftHeld = false;
    bool m_comboBothActive = false;

    // The custom shortcuts' state machine; the cooldown runs on the monotonic clock, so a clock set back
    // cannot hold the shortcut off.
    bool m_shortcutCurrentKeyState = false;
    std::optional<double> m_shortcutKeyPressEventTime;
    bool m_isShortcutHandsFreeMode = false;
    std::optional<Clock::Instant> m_lastShortcutTriggerTime;
};
