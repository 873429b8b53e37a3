#include "hotkeys/HotkeyManager.h"

#include "controller/TranscriptionState.h"
#include "core/NotificationManager.h"
#include "core/RecordingController.h"
#include "core/SettingsKeys.h"
#include "insertion/LastTranscriptionService.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/GlobalInput.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/PrimarySelection.h"
#include "platform/desktop/SessionLockWatch.h"
#include "platform/desktop/ShortcutNames.h"
#include "platform/desktop/Workspace.h"

#include <utility>

QUELVOX_LOGGING_CATEGORY(lcHotkeyManager, "HotkeyManager")

namespace {

const QString kSelectedHotkey1 = QStringLiteral("selectedHotkey1");
const QString kSelectedHotkey2 = QStringLiteral("selectedHotkey2");
const QString kMiddleClickToggleEnabled = QStringLiteral("isMiddleClickToggleEnabled");
const QString kMiddleClickActivationDelay = QStringLiteral("middleClickActivationDelay");
const QString kQuickTapStartsHandsFree = QStringLiteral("QuickTapStartsHandsFree");

// There is no Fn key on X11: where a choice would fall back to it, this is the recording key.
constexpr HotkeyOption kDefaultHotkey = HotkeyOption::rightControl;

QString pressOrRelease(bool isKeyPressed) {
    return isKeyPressed ? QStringLiteral("press") : QStringLiteral("release");
}

HotkeyOption withoutFn(HotkeyOption option) {
    return option == HotkeyOption::fn ? kDefaultHotkey : option;
}

// Keys that act as one modifier: either Control key holds Control.
GlobalKey modifierKind(GlobalKey key) {
    switch (key) {
    case GlobalKey::leftAlt:
        return GlobalKey::rightAlt;
    case GlobalKey::leftControl:
        return GlobalKey::rightControl;
    default:
        return key;
    }
}

}  // namespace

HotkeyManager::Services HotkeyManager::Services::standard(TranscriptionState& transcriptionState,
                                                          std::function<bool()> showMainWindow) {
    return Services{
        .clock = Clock::system(),
        .defaults = UserDefaults::standard(),
        .notifications = NotificationCenter::defaultCenter(),
        .notes = NotificationManager::shared(),
        .shortcuts = GlobalShortcuts::shared(),
        .input = GlobalInput::shared(),
        .sessionLock = &SessionLockWatch::shared(),
        .workspace = &Workspace::shared(),
        .pasteLastTranscription =
            [&transcriptionState] {
                LastTranscriptionService::pasteLastTranscription(transcriptionState.modelContext());
            },
        .retryLastTranscription =
            [&transcriptionState] {
                LastTranscriptionService::retryLastTranscription(transcriptionState.modelContext(), transcriptionState);
            },
        .showMainWindow = std::move(showMainWindow),
        .readSelection = [](std::chrono::milliseconds timeout) { return PrimarySelection::readText(timeout); },
    };
}

HotkeyManager::HotkeyManager(RecordingController& controller, Services services, QObject* parent)
    : QObject(parent),
      m_controller(controller),
      m_clock(services.clock),
      m_defaults(services.defaults),
      m_notifications(services.notifications),
      m_notes(services.notes),
      m_shortcuts(services.shortcuts),
      m_input(services.input),
      m_sessionLock(services.sessionLock),
      m_pasteLastTranscription(std::move(services.pasteLastTranscription)),
      m_retryLastTranscription(std::move(services.retryLastTranscription)),
      m_showMainWindow(std::move(services.showMainWindow)),
      m_readSelection(std::move(services.readSelection)) {
    // Read only: nothing is stored and no effect runs while the manager is being created.
    m_selectedHotkey1 = storedOption(m_defaults, kSelectedHotkey1, kDefaultHotkey);
    m_selectedHotkey2 = storedOption(m_defaults, kSelectedHotkey2, HotkeyOption::none);
    m_isMiddleClickToggleEnabled = m_defaults.boolValue(kMiddleClickToggleEnabled, false);
    m_middleClickActivationDelay =
        static_cast<int>(m_defaults.integer(kMiddleClickActivationDelay, kDefaultMiddleClickActivationDelay));

    registerExtraShortcuts();
    connect(&m_shortcuts, &GlobalShortcuts::recorderActiveChanged, this, [this](bool active) {
        m_recorderActive = active;
        if (active) {
            resetTriggerStates();
        }
        updateSuspension();
    });
    if (services.workspace) {
        connect(services.workspace, &Workspace::didWake, this, [this] { m_shortcuts.recheckRegistrations(); });
    }
    if (m_sessionLock) {
        // Whatever was held when the screen locked is let go: nothing is reported while it is locked.
        connect(m_sessionLock, &SessionLockWatch::lockedChanged, this, [this](bool locked) {
            if (locked) {
                m_middleClickTask.cancel();
                resetTriggerStates();
            }
        });
    }
    m_setupCall = m_clock.schedule(kSetupDelay, this, [this] { rebuild(); });
}

HotkeyManager::~HotkeyManager() {
    m_setupCall.cancel();
    removeAllMonitoring();
    for (const char* name :
         {"pasteLastTranscription", "retryLastTranscription", "openHistoryWindow", "addToDictionary"}) {
        m_shortcuts.removeHandlers(QString::fromLatin1(name));
    }
    if (m_recorderActive || m_menuOpen) {
        m_shortcuts.setSuspended(false);
    }
}

HotkeyOption HotkeyManager::storedOption(const UserDefaults& defaults, const QString& key, HotkeyOption fallback) {
    const auto stored = HotkeyOptions::fromRawValue(defaults.string(key));
    return stored ? withoutFn(*stored) : fallback;
}

// --- Settings.

void HotkeyManager::setSelectedHotkey1(HotkeyOption option) {
    option = withoutFn(option);
    // A write never leaves both choices at none: the one being set to none becomes the default key.
    if (option == HotkeyOption::none && m_selectedHotkey2 == HotkeyOption::none) {
        option = kDefaultHotkey;
    }
    const bool changed = option != m_selectedHotkey1;
    m_selectedHotkey1 = option;
    m_defaults.setString(kSelectedHotkey1, HotkeyOptions::rawValue(option));
    if (changed) {
        Q_EMIT selectedHotkey1Changed();
    }
    rebuild();
}

void HotkeyManager::setSelectedHotkey2(HotkeyOption option) {
    option = withoutFn(option);
    if (option == HotkeyOption::none && m_selectedHotkey1 == HotkeyOption::none) {
        option = kDefaultHotkey;
    }
    if (option == HotkeyOption::none) {
        m_shortcuts.reset(ShortcutNames::toggleMiniRecorder2);
    }
    const bool changed = option != m_selectedHotkey2;
    m_selectedHotkey2 = option;
    m_defaults.setString(kSelectedHotkey2, HotkeyOptions::rawValue(option));
    if (changed) {
        Q_EMIT selectedHotkey2Changed();
    }
    rebuild();
}

void HotkeyManager::setMiddleClickToggleEnabled(bool enabled) {
    const bool changed = enabled != m_isMiddleClickToggleEnabled;
    m_isMiddleClickToggleEnabled = enabled;
    m_defaults.setBool(kMiddleClickToggleEnabled, enabled);
    if (changed) {
        Q_EMIT isMiddleClickToggleEnabledChanged();
    }
    rebuild();
}

void HotkeyManager::setMiddleClickActivationDelay(int milliseconds) {
    const bool changed = milliseconds != m_middleClickActivationDelay;
    m_middleClickActivationDelay = milliseconds;
    m_defaults.setInteger(kMiddleClickActivationDelay, milliseconds);
    if (changed) {
        Q_EMIT middleClickActivationDelayChanged();
    }
}

void HotkeyManager::setMenuOpen(bool open) {
    m_menuOpen = open;
    updateSuspension();
}

void HotkeyManager::updateSuspension() {
    m_shortcuts.setSuspended(m_recorderActive || m_menuOpen);
}

bool HotkeyManager::canProcessHotkeyAction() const {
    const RecordingState state = m_controller.recordingState();
    return state != RecordingState::transcribing && state != RecordingState::busy;
}

bool HotkeyManager::quickTapStartsHandsFree() const {
    return m_defaults.boolValue(kQuickTapStartsHandsFree, SettingsKeys::boolDefault(kQuickTapStartsHandsFree));
}

bool HotkeyManager::isSessionLocked() const {
    return m_sessionLock && m_sessionLock->isLocked();
}

void HotkeyManager::toggle() {
    m_controller.handleToggleMiniRecorder();
}

// --- Rebuild.

void HotkeyManager::rebuild() {
    removeAllMonitoring();
    setupModifierKeyMonitoring();
    setupCustomShortcutMonitoring();
    setupMiddleClickMonitoring();
    setupEscapeCancelMonitoring();
    qCInfo(lcHotkeyManager).noquote() << "Triggers ready:" << HotkeyOptions::displayName(m_selectedHotkey1) << "and"
                                      << HotkeyOptions::displayName(m_selectedHotkey2) << "; middle button"
                                      << (m_isMiddleClickToggleEnabled ? "on" : "off");
}

void HotkeyManager::removeAllMonitoring() {
    disconnect(m_modifierMonitor);
    disconnect(m_chordMonitor);
    disconnect(m_routeMonitor);
    disconnect(m_escapeMonitor);
    if (m_middleClickMonitor) {
        disconnect(m_middleClickMonitor);
        m_input.setButtonsWatched(false);
    }
    m_middleClickTask.cancel();
    for (const QString& name : m_customShortcutNames) {
        m_shortcuts.removeHandlers(name);
    }
    m_customShortcutNames.clear();
    resetTriggerStates();
}

void HotkeyManager::resetTriggerStates() {
    dropUnconfirmedPress();
    m_currentKeyState = false;
    m_keyPressEventTime.reset();
    m_isHandsFreeMode = false;
    m_pressStartedRecording = false;
    m_shortcutCurrentKeyState = false;
    m_shortcutKeyPressEventTime.reset();
    m_isShortcutHandsFreeMode = false;
    m_comboRightOptionHeld = false;
    m_comboRightShiftHeld = false;
    m_comboBothActive = false;
}

void HotkeyManager::setupModifierKeyMonitoring() {
    // Routes that cannot watch every key (a desktop's shortcut, a command from a key binding) report the
    // recording key as such, whichever key it is; they ask the desktop for the chosen keys.
    std::vector<GlobalKey> keys;
    for (const HotkeyOption option : {m_selectedHotkey1, m_selectedHotkey2}) {
        if (option == HotkeyOption::rightOptionRightShift) {
            keys = {GlobalKey::rightAlt, GlobalKey::rightShift};
        } else if (const std::optional<GlobalKey> key = HotkeyOptions::key(option)) {
            keys = {*key};
        }
        if (!keys.empty()) {
            break;  // a desktop binds one key per shortcut: the first choice's
        }
    }
    m_input.setRecordingKeys(keys);
    m_routeMonitor = connect(&m_input, &GlobalInput::recordingKeyChanged, this, [this](bool pressed, double time) {
        if (!isSessionLocked()) {
            processKeyPress(pressed, time, false);
        }
    });
    if (!HotkeyOptions::isModifierKey(m_selectedHotkey1) && !HotkeyOptions::isModifierKey(m_selectedHotkey2)) {
        return;
    }
    m_modifierMonitor =
        connect(&m_input, &GlobalInput::keyChanged, this, [this](GlobalKey key, bool active, double time) {
            // While a shortcut is being recorded, the keys the user presses are the shortcut's.
            if (!isSessionLocked() && !m_recorderActive) {
                // Escape cancels by itself; any other key beside the recording key makes a chord.
                if (active && key != GlobalKey::escape && !isPartOfRecordingKey(key)) {
                    handleChord(time);
                }
                handleModifierKeyEvent(key, active, time);
            }
        });
    m_chordMonitor = connect(&m_input, &GlobalInput::otherInputPressed, this, [this](double time) {
        if (!isSessionLocked() && !m_recorderActive) {
            handleChord(time);
        }
    });
}

// --- The modifier hotkey.

void HotkeyManager::handleModifierKeyEvent(GlobalKey key, bool active, double eventTime) {
    // The two-key combination counts as pressed from the moment both keys are down and as released as
    // soon as either goes up. Its two keys are not tested against the other choice.
    if (m_selectedHotkey1 == HotkeyOption::rightOptionRightShift ||
        m_selectedHotkey2 == HotkeyOption::rightOptionRightShift) {
        if (key == GlobalKey::rightAlt || key == GlobalKey::rightShift) {
            (key == GlobalKey::rightAlt ? m_comboRightOptionHeld : m_comboRightShiftHeld) = active;
            const bool both = m_comboRightOptionHeld && m_comboRightShiftHeld;
            if (both != m_comboBothActive) {
                m_comboBothActive = both;
                processKeyPress(both, eventTime, true);
            }
            return;
        }
    }
    const auto matches = [key](HotkeyOption option) {
        return option != HotkeyOption::rightOptionRightShift && HotkeyOptions::key(option) == key;
    };
    if (!matches(m_selectedHotkey1) && !matches(m_selectedHotkey2)) {
        return;
    }
    processKeyPress(active, eventTime, true);
}

bool HotkeyManager::isPartOfRecordingKey(GlobalKey key) const {
    for (const HotkeyOption option : {m_selectedHotkey1, m_selectedHotkey2}) {
        if (option == HotkeyOption::rightOptionRightShift &&
            (key == GlobalKey::rightAlt || key == GlobalKey::rightShift)) {
            return true;
        }
        if (const std::optional<GlobalKey> own = HotkeyOptions::key(option);
            own && modifierKind(*own) == modifierKind(key)) {
            return true;
        }
    }
    return false;
}

void HotkeyManager::handleChord(double eventTime) {
    // Only while a press is held. One route reports in the order things happened, so what it reports
    // now came after the press, whatever the times of two events a moment apart say.
    if (!m_currentKeyState || !m_keyPressEventTime) {
        return;
    }
    m_keyPressEventTime.reset();  // so its release neither stops a dictation nor goes hands-free
    if (m_awaitingConfirmation) {
        qCInfo(lcHotkeyManager).noquote()
            << QStringLiteral("Hotkey chorded with another key at %1 before it was confirmed: nothing is kept")
                   .arg(QString::number(eventTime, 'f', 3));
        dropUnconfirmedPress();
        m_pressStartedRecording = false;
        return;
    }
    const bool started = std::exchange(m_pressStartedRecording, false);
    qCInfo(lcHotkeyManager).noquote() << QStringLiteral("Hotkey chorded with another key at %1: %2")
                                             .arg(QString::number(eventTime, 'f', 3),
                                                  started ? QStringLiteral("the recording it began is cancelled")
                                                          : QStringLiteral("nothing to cancel"));
    if (started) {
        m_controller.cancelRecording();
    }
}

void HotkeyManager::confirmPress() {
    if (!std::exchange(m_awaitingConfirmation, false)) {
        return;
    }
    m_confirmCall.cancel();
    m_controller.announceQuietStart();
}

void HotkeyManager::dropUnconfirmedPress() {
    m_confirmCall.cancel();
    if (std::exchange(m_awaitingConfirmation, false)) {
        m_controller.discardQuietStart();
    }
}

void HotkeyManager::processKeyPress(bool isKeyPressed, double eventTime, bool seesChords) {
    if (eventTime < m_lastKeyEventTime) {
        if (isKeyPressed != m_currentKeyState) {
            qCInfo(lcHotkeyManager).noquote()
                << QStringLiteral("Dropped stale hotkey %1, %2s older than the last event")
                       .arg(pressOrRelease(isKeyPressed), QString::number(m_lastKeyEventTime - eventTime, 'f', 3));
        }
        return;
    }
    if (isKeyPressed == m_currentKeyState) {
        return;
    }
    m_currentKeyState = isKeyPressed;
    m_lastKeyEventTime = eventTime;
    qCInfo(lcHotkeyManager).noquote()
        << QStringLiteral("Hotkey %1 at %2").arg(pressOrRelease(isKeyPressed), QString::number(eventTime, 'f', 3));

    if (isKeyPressed) {
        m_pressStartedRecording = false;
        m_keyPressEventTime = eventTime;
        // A hands-free dictation that has ended meanwhile (by itself, or from the tray) leaves this press
        // to start a new one.
        if (std::exchange(m_isHandsFreeMode, false) && m_controller.isMiniRecorderVisible()) {
            if (canProcessHotkeyAction()) {
                toggle();
            }
            return;
        }
        if (m_controller.isMiniRecorderVisible() || !canProcessHotkeyAction()) {
            return;
        }
        m_pressStartedRecording = true;
        if (seesChords) {
            m_awaitingConfirmation = true;
            m_controller.beginQuietStart();
            m_confirmCall = m_clock.schedule(kChordConfirmation, this, [this] { confirmPress(); });
        } else {
            toggle();
        }
        return;
    }

    if (!m_keyPressEventTime) {
        return;
    }
    const bool brief = eventTime - *m_keyPressEventTime < kBriefPressThreshold && quickTapStartsHandsFree();
    if (m_awaitingConfirmation) {
        // Let go alone before the confirmation: a tap, which goes hands-free, or with the quick tap off a
        // dictation too short to keep, which is dropped as quietly as it began.
        m_keyPressEventTime.reset();
        if (brief) {
            confirmPress();
            m_isHandsFreeMode = true;
        } else {
            dropUnconfirmedPress();
        }
        return;
    }
    if (!m_controller.isMiniRecorderVisible()) {
        // The dictation this press began has ended already (refused, failed, or cut short by itself):
        // toggling now would start one nobody asked for.
        m_keyPressEventTime.reset();
        return;
    }
    if (brief) {
        // The recording that the press started goes on until the next press.
        m_isHandsFreeMode = true;
        m_keyPressEventTime.reset();
        return;
    }
    if (!canProcessHotkeyAction()) {
        return;
    }
    toggle();
    m_keyPressEventTime.reset();
}
