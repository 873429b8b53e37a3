// The triggers beside the modifier hotkey: recorded custom shortcuts, the middle-button hold, Escape,
// and the four extra shortcuts.

#include "core/AppNotifications.h"
#include "core/NotificationManager.h"
#include "core/RecordingController.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/desktop/GlobalInput.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/ShortcutNames.h"

#include <QPointer>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcHotkeyTriggers, "HotkeyManager")

namespace {

constexpr int kMiddleButton = 2;

}  // namespace

// --- Custom shortcuts.

void HotkeyManager::setupCustomShortcutMonitoring() {
    const std::pair<HotkeyOption, const QString&> choices[] = {
        {m_selectedHotkey1, ShortcutNames::toggleMiniRecorder},
        {m_selectedHotkey2, ShortcutNames::toggleMiniRecorder2},
    };
    for (const auto& [option, shortcutName] : choices) {
        if (option != HotkeyOption::custom) {
            continue;
        }
        QPointer<HotkeyManager> self(this);
        m_shortcuts.onKeyDown(shortcutName, [self](double time) {
            if (self && !self->isSessionLocked()) {
                self->handleCustomShortcutKeyDown(time);
            }
        });
        m_shortcuts.onKeyUp(shortcutName, [self](double time) {
            if (self && !self->isSessionLocked()) {
                self->handleCustomShortcutKeyUp(time);
            }
        });
        m_customShortcutNames.push_back(shortcutName);
    }
}

void HotkeyManager::handleCustomShortcutKeyDown(double eventTime) {
    const Clock::Instant now = m_clock.monotonicNow();
    if (m_lastShortcutTriggerTime && now - *m_lastShortcutTriggerTime < Clock::seconds(kShortcutCooldownInterval)) {
        return;
    }
    if (m_shortcutCurrentKeyState) {
        return;  // a second report of the shortcut that is held
    }
    m_shortcutCurrentKeyState = true;
    m_lastShortcutTriggerTime = now;
    m_shortcutKeyPressEventTime = eventTime;
    if (m_isShortcutHandsFreeMode) {
        m_isShortcutHandsFreeMode = false;
        if (canProcessHotkeyAction()) {
            toggle();
        }
    } else if (!m_controller.isMiniRecorderVisible() && canProcessHotkeyAction()) {
        toggle();
    }
}

void HotkeyManager::handleCustomShortcutKeyUp(double eventTime) {
    if (!m_shortcutCurrentKeyState) {
        return;
    }
    m_shortcutCurrentKeyState = false;
    // As for the recording key: a dictation that ended by itself before the release is not restarted.
    if (m_shortcutKeyPressEventTime && m_controller.isMiniRecorderVisible()) {
        if (eventTime - *m_shortcutKeyPressEventTime < kBriefPressThreshold && quickTapStartsHandsFree()) {
            m_isShortcutHandsFreeMode = true;
        } else if (!canProcessHotkeyAction()) {
            return;
        } else {
            toggle();
        }
    }
    m_shortcutKeyPressEventTime.reset();
}

// --- Middle button.

void HotkeyManager::setupMiddleClickMonitoring() {
    if (!m_isMiddleClickToggleEnabled) {
        return;
    }
    m_input.setButtonsWatched(true);
    m_middleClickMonitor = connect(&m_input, &GlobalInput::buttonChanged, this,
                                   [this](int button, bool pressed, double, bool overOwnWindow) {
                                       handleMiddleButton(button, pressed, overOwnWindow);
                                   });
}

void HotkeyManager::handleMiddleButton(int button, bool pressed, bool overOwnWindow) {
    if (button != kMiddleButton) {
        return;
    }
    if (!pressed) {
        m_middleClickTask.cancel();
        return;
    }
    // Only clicks in other applications count, as with a monitor of other applications' events.
    if (overOwnWindow || isSessionLocked()) {
        return;
    }
    const int delay = std::max(0, m_middleClickActivationDelay);
    m_middleClickTask.cancel();
    m_middleClickTask = m_clock.schedule(std::chrono::milliseconds(delay), this, [this] {
        if (canProcessHotkeyAction() && !isSessionLocked()) {
            toggle();
        }
    });
}

// --- Escape.

void HotkeyManager::setupEscapeCancelMonitoring() {
    m_escapeMonitor = connect(&m_input, &GlobalInput::keyChanged, this, [this](GlobalKey key, bool active, double) {
        if (key == GlobalKey::escape && active && !isSessionLocked()) {
            handleEscape();
        }
    });
}

QCoro::Task<> HotkeyManager::handleEscape() {
    QPointer<HotkeyManager> self(this);
    // A press not yet confirmed never becomes a dictation now: the cancel below discards its quiet start.
    m_confirmCall.cancel();
    m_awaitingConfirmation = false;
    co_await m_controller.cancelRecording();
    if (!self) {
        co_return;
    }
    // Only the modifier hotkey's fields: the custom shortcut's stay as they are.
    m_keyPressEventTime.reset();
    m_isHandsFreeMode = false;
}

// --- Extra shortcuts.

void HotkeyManager::registerExtraShortcuts() {
    QPointer<HotkeyManager> self(this);
    const auto onRelease = [this, self](const char* name, std::function<void(HotkeyManager&)> action) {
        m_shortcuts.onKeyUp(QString::fromLatin1(name), [self, action = std::move(action)](double) {
            if (self && !self->isSessionLocked()) {
                action(*self);
            }
        });
    };
    onRelease("pasteLastTranscription", [](HotkeyManager& manager) {
        if (manager.m_pasteLastTranscription) {
            manager.m_pasteLastTranscription();
        }
    });
    onRelease("retryLastTranscription", [](HotkeyManager& manager) {
        if (manager.m_retryLastTranscription) {
            manager.m_retryLastTranscription();
        }
    });
    onRelease("openHistoryWindow", [](HotkeyManager& manager) {
        manager.m_notifications.post(AppNotifications::makeNavigateToDestinationObject(QStringLiteral("history")));
    });
    onRelease("addToDictionary", [](HotkeyManager& manager) { manager.grabSelectionAndAddToDictionary(); });
}

QCoro::Task<> HotkeyManager::grabSelectionAndAddToDictionary() {
    QPointer<HotkeyManager> self(this);
    // The selection itself, not a copy of it: a synthetic copy would overwrite the user's clipboard for
    // good and stop a program running in a terminal.
    std::optional<QString> selection;
    if (m_readSelection) {
        auto reading = m_readSelection(kSelectionTimeout);
        selection = co_await reading;
    }
    if (!self) {
        co_return;
    }
    const QString text = selection.value_or(QString()).trimmed();
    if (text.isEmpty()) {
        m_notes.showNotification(QStringLiteral("No text selected"), NotificationType::warning, 2.0);
        co_return;
    }
    qCInfo(lcHotkeyTriggers) << "adding the selection to the dictionary:" << privateText(text);
    if (!m_showMainWindow || !m_showMainWindow()) {
        qCInfo(lcHotkeyTriggers) << "no main window to bring forward; the sheet opens all the same";
    }
    const bool slept = co_await m_clock.sleep(kSheetDelay);
    (void)slept;
    if (!self) {
        co_return;
    }
    m_notifications.post(AppNotifications::makeShowDictionarySheet(text));
}
