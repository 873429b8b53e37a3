#include "ui/main/MenuBarActions.h"

#include "audio/AudioDeviceManager.h"
#include "audio/SoundManager.h"
#include "audio/SoundTheme.h"
#include "controller/TranscriptionState.h"
#include "core/AppNotifications.h"
#include "core/NotificationManager.h"
#include "core/Transcription.h"
#include "hotkeys/HotkeyManager.h"
#include "hotkeys/HotkeyOption.h"
#include "insertion/LastTranscriptionService.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/ApplicationWorkspace.h"
#include "platform/desktop/DesktopRoutes.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/LoginItem.h"
#include "platform/store/ModelContext.h"
#include "recognition/TranscriptionPerformanceGuard.h"
#include "ui/common/ActionText.h"
#include "ui/main/QuitConfirmation.h"
#include "ui/onboarding/KeyBindingLines.h"
#include "ui/window/MenuBarManager.h"
#include "ui/window/WindowManager.h"
#include "updates/CheckForUpdatesAction.h"
#include "updates/FeedbackService.h"
#include "updates/UpdateMonitor.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

QUELVOX_LOGGING_CATEGORY(lcMenuBarActions, "MenuBarActions")

namespace {

const QString kRecorderFrameKey = QStringLiteral("MiniRecorderPanelFrame");
// Long enough to read a sentence that names a folder.
constexpr double kLoginProblemNoteSeconds = 8.0;
// After the name of a model whose file is not on this computer.
const QString kNotDownloadedSuffix = QStringLiteral(" — Not downloaded");
const QString kNotInstalledSuffix = QStringLiteral(" — Not installed");

// A selector entry: checkable, marked when it is the current choice. Its title is a device or model name
// and shows as written.
QAction* addChoice(QMenu* menu, const QString& title, bool current) {
    QAction* action = menu->addAction(ActionText::literal(title));
    action->setCheckable(true);
    action->setChecked(current);
    return action;
}

}  // namespace

MenuBarActions::Services MenuBarActions::Services::standard() {
    static LoginItem loginItem;
    return Services{AudioDeviceManager::shared(), SoundManager::shared(), UpdateMonitor::shared(), loginItem,
                    ApplicationWorkspace::shared()};
}

MenuBarActions::MenuBarActions(ViewEnvironment environment, Services services, QObject* parent)
    : QObject(parent),
      m_environment(environment),
      m_services(services),
      m_toggleRecorder(new QAction(QStringLiteral("Toggle Recorder"), this)),
      m_stopRecording(new QAction(QStringLiteral("Stop Recording"), this)),
      m_cancelRecording(new QAction(QStringLiteral("Cancel Recording"), this)),
      m_resetRecorderPosition(new QAction(QStringLiteral("Reset Recorder Position"), this)),
      m_pasteLastTranscription(new QAction(QStringLiteral("Paste Last Transcription"), this)),
      m_history(new QAction(QStringLiteral("History"), this)),
      m_settings(new QAction(QStringLiteral("Settings…"), this)),
      m_taskbarIcon(new QAction(this)),
      m_launchAtLogin(new QAction(QStringLiteral("Launch at Login"), this)),
      m_sendFeedback(new QAction(QStringLiteral("Send Feedback"), this)),
      m_checkForUpdates(new CheckForUpdatesAction(this)),
      m_quit(new QAction(QStringLiteral("Quit Quelvox"), this)),
      m_quitConfirmation(new QuitConfirmation(environment.transcriptionState, services.quit, this)),
      m_modelMenu(new QMenu(QStringLiteral("Model"))),
      m_audioInputMenu(new QMenu(QStringLiteral("Audio Input"))),
      m_soundMenu(new QMenu(QStringLiteral("Sound"))),
      m_hotkeyMenu(new QMenu(QStringLiteral("Hotkey"))) {
    TranscriptionState& state = m_environment.transcriptionState;

    // The same entry the hotkeys use: starts, finishes or cancels a dictation by the controller's state.
    connect(m_toggleRecorder, &QAction::triggered, &state, &TranscriptionState::handleToggleMiniRecorder);
    // "Toggle Recorder" keeps its title whatever it does; while a dictation records, these two take its
    // place and say plainly how to end it: with its text typed, or thrown away.
    connect(m_stopRecording, &QAction::triggered, this, [this] {
        if (m_environment.transcriptionState.recordingState() == RecordingState::recording) {
            m_toggleRecorder->trigger();  // which, while recording, finishes the recording
        }
    });
    connect(m_cancelRecording, &QAction::triggered, &state, [&state] { state.cancelRecording(); });
    connect(&state, &TranscriptionState::recordingStateChanged, this, &MenuBarActions::refreshRecordingActions);
    refreshRecordingActions();
    connect(m_resetRecorderPosition, &QAction::triggered, this, [this] {
        m_environment.defaults.remove(kRecorderFrameKey);
        NotificationCenter::defaultCenter().post(AppNotifications::resetFloatingRecorderPosition);
    });
    connect(m_pasteLastTranscription, &QAction::triggered, this, [this] {
        LastTranscriptionService::pasteLastTranscription(m_environment.transcriptionState.modelContext());
    });
    connect(m_history, &QAction::triggered, this, [this] { openWindowOn(QStringLiteral("History")); });
    connect(m_settings, &QAction::triggered, this, [this] { openWindowOn(QStringLiteral("Settings")); });

    // Offered only while there is a text to paste: an empty history or a newest dictation still being
    // transcribed (or failed) has none, and a row that does nothing when clicked reads as broken.
    connect(&state.modelContext(), &ModelContext::didSave, this, &MenuBarActions::refreshPasteLastTranscription);
    // A dictation the full disk keeps in memory is the last one too.
    connect(&state.modelContext(), &ModelContext::saveFailed, this, &MenuBarActions::refreshPasteLastTranscription);
    connect(&state.modelContext(), &ModelContext::unsavedInsertionDropped, this,
            &MenuBarActions::refreshPasteLastTranscription);
    refreshPasteLastTranscription();

    // A switch with its state, as in Settings: checked while the icon is hidden.
    m_taskbarIcon->setText(QStringLiteral("Hide Taskbar Icon"));
    m_taskbarIcon->setCheckable(true);
    if (MenuBarManager* manager = m_environment.menuBarManager) {
        connect(m_taskbarIcon, &QAction::triggered, manager,
                [manager](bool hidden) { manager->setMenuBarOnly(hidden); });
        connect(manager, &MenuBarManager::isMenuBarOnlyChanged, this, &MenuBarActions::refreshTaskbarIcon);
    }
    refreshTaskbarIcon();

    m_launchAtLogin->setCheckable(true);
    refreshLaunchAtLogin();
    connect(m_launchAtLogin, &QAction::triggered, this, [this](bool enabled) {
        const LoginItem::Change change = m_services.loginItem.setEnabled(enabled);
        if (!change) {
            qCWarning(lcMenuBarActions) << "could not" << (enabled ? "turn on" : "turn off") << "launch at login";
            // Said on screen: a box that only flips back leaves the user guessing.
            NotificationManager::shared().showNotification(change.problem, NotificationType::warning,
                                                           kLoginProblemNoteSeconds);
            refreshLaunchAtLogin();  // the box shows what really holds
        }
    });

    connect(m_sendFeedback, &QAction::triggered, this, [this] {
        openWindowOn(QStringLiteral("Dashboard"));
        // The window must be up and on the dashboard before its feedback form can open.
        m_environment.clock.schedule(Clock::seconds(kFeedbackDelaySeconds), nullptr, [] {
            NotificationCenter::defaultCenter().post(AppNotifications::showFeedbackPopover);
        });
    });

    // Offered only where this build can send feedback: a form whose every send fails helps nobody.
    const auto offerFeedback = [this] {
        m_sendFeedback->setVisible(FeedbackService::isAvailable(m_environment.defaults));
    };
    offerFeedback();
    m_environment.defaults.observe(FeedbackService::kEndpointKey, this, offerFeedback);

    connect(m_quit, &QAction::triggered, this,
            [this] { m_quitConfirmation->request(WindowManager::shared().mainWindow()); });

    connect(m_modelMenu, &QMenu::aboutToShow, this, &MenuBarActions::rebuildModelMenu);
    connect(m_audioInputMenu, &QMenu::aboutToShow, this, &MenuBarActions::rebuildAudioInputMenu);
    connect(m_soundMenu, &QMenu::aboutToShow, this, &MenuBarActions::rebuildSoundMenu);
    connect(m_hotkeyMenu, &QMenu::aboutToShow, this, &MenuBarActions::rebuildHotkeyMenu);
    connect(&m_services.sounds, &SoundManager::isSoundEnabledChanged, this, &MenuBarActions::selectorsChanged);
    // A tray whose menu is exported to the panel may show it without asking first: the ticks follow every
    // change of the theme or of a single cue as it happens, not only when the menu opens.
    for (auto changed : {&SoundManager::selectedThemeChanged, &SoundManager::startSoundNameChanged,
                         &SoundManager::stopSoundNameChanged, &SoundManager::cancelSoundNameChanged}) {
        connect(&m_services.sounds, changed, this, &MenuBarActions::refreshSoundTicks);
    }
    rebuildModelMenu();
    rebuildAudioInputMenu();
    rebuildSoundMenu();
    rebuildHotkeyMenu();
}

MenuBarActions::~MenuBarActions() {
    delete m_modelMenu;
    delete m_audioInputMenu;
    delete m_soundMenu;
    delete m_hotkeyMenu;
}

void MenuBarActions::openWindowOn(const QString& destination) {
    if (MenuBarManager* manager = m_environment.menuBarManager) {
        manager->openMainWindowAndNavigate(destination);
    }
}

void MenuBarActions::refreshTaskbarIcon() {
    const bool trayOnly = m_environment.menuBarManager != nullptr && m_environment.menuBarManager->isMenuBarOnly();
    m_taskbarIcon->setChecked(trayOnly);
}

void MenuBarActions::refreshPasteLastTranscription() {
    const auto newest = Transcription::newest(m_environment.transcriptionState.modelContext());
    // A history that cannot be read stays offered: the paste then says what went wrong.
    m_pasteLastTranscription->setEnabled(!newest || (newest.value() != nullptr && !newest.value()->text().isEmpty()));
}

void MenuBarActions::refreshRecordingActions() {
    const bool recording = m_environment.transcriptionState.recordingState() == RecordingState::recording;
    m_stopRecording->setVisible(recording);
    m_cancelRecording->setVisible(recording);
    m_toggleRecorder->setVisible(!recording);
}

void MenuBarActions::refreshLaunchAtLogin() {
    // Setting the state triggers nothing; the rows that show it follow its change.
    m_launchAtLogin->setChecked(m_services.loginItem.isEnabled());
}

QString MenuBarActions::soundSymbol() const {
    return m_services.sounds.isSoundEnabled() ? QStringLiteral("speaker.wave.2") : QStringLiteral("speaker.slash");
}

void MenuBarActions::rebuildModelMenu() {
    m_modelMenu->clear();
    TranscriptionState& state = m_environment.transcriptionState;
    const std::optional<TranscriptionModel>& current = state.currentTranscriptionModel();
    for (const TranscriptionModel& model : state.allAvailableModels()) {
        const bool isCurrent = current && current->id() == model.id();
        if (!state.isUsable(model)) {
            // Nothing to switch to yet: the models page is where it is downloaded (or, for System Speech,
            // says what to install).
            const QString& suffix =
                model.provider() == ModelProvider::nativeApple ? kNotInstalledSuffix : kNotDownloadedSuffix;
            QAction* entry = addChoice(m_modelMenu, model.displayName() + suffix, isCurrent);
            connect(entry, &QAction::triggered, this, [this] { openWindowOn(QStringLiteral("AI Models")); });
            continue;
        }
        QAction* entry = addChoice(m_modelMenu, model.displayName(), isCurrent);
        connect(entry, &QAction::triggered, this, [this, model] {
            if (model.provider() == ModelProvider::local) {
                TranscriptionPerformanceGuard::shared().rearm();
            }
            m_environment.transcriptionState.setDefaultTranscriptionModel(model);
        });
    }
    m_modelMenu->addSeparator();
    connect(m_modelMenu->addAction(QStringLiteral("Manage Models…")), &QAction::triggered, this,
            [this] { openWindowOn(QStringLiteral("AI Models")); });
}

void MenuBarActions::rebuildAudioInputMenu() {
    m_audioInputMenu->clear();
    AudioDeviceManager& devices = m_services.devices;
    const std::uint32_t current = devices.getCurrentDevice();
    for (const AudioInputDevice& device : devices.availableDevices()) {
        QAction* entry = addChoice(m_audioInputMenu, device.name, device.id == current);
        const std::uint32_t id = device.id;
        connect(entry, &QAction::triggered, &devices,
                [&devices, id] { devices.selectDeviceAndSwitchToCustomMode(id); });
    }
}

void MenuBarActions::rebuildSoundMenu() {
    m_soundMenu->clear();
    SoundManager& sounds = m_services.sounds;
    for (const SoundTheme theme : kAllSoundThemes) {
        if (theme == SoundTheme::custom) {
            continue;  // picked sound by sound in the settings, never here
        }
        QAction* entry = addChoice(m_soundMenu, soundThemeRawValue(theme), sounds.playingTheme() == theme);
        entry->setData(static_cast<int>(theme));
        connect(entry, &QAction::triggered, this, [this, theme] {
            m_services.sounds.setSelectedTheme(theme);
            // The click itself flips the entry's tick: picking the theme already chosen would clear it.
            refreshSoundTicks();
        });
    }
    m_soundMenu->addSeparator();
    QAction* mute = m_soundMenu->addAction(sounds.isSoundEnabled() ? QStringLiteral("Mute Sounds")
                                                                   : QStringLiteral("Unmute Sounds"));
    connect(mute, &QAction::triggered, &sounds, [&sounds] { sounds.setSoundEnabled(!sounds.isSoundEnabled()); });
}

void MenuBarActions::refreshSoundTicks() {
    const SoundTheme playing = m_services.sounds.playingTheme();
    for (QAction* entry : m_soundMenu->actions()) {
        if (entry->isCheckable()) {
            entry->setChecked(entry->data().toInt() == static_cast<int>(playing));
        }
    }
}

void MenuBarActions::rebuildHotkeyMenu() {
    m_hotkeyMenu->clear();
    // How keys reach us on this desktop, and what the user must still do about it: lines to read.
    const InputRoute route = DesktopRoutes::shared().keyRoute();
    if (route.kind != InputRoute::Kind::none) {
        QStringList lines{QStringLiteral("Hotkey: %1").arg(route.description)};
        if (!route.note.isEmpty()) {
            lines << route.note;
        }
        if (const QString key = route.triggers.value(QStringLiteral("dictate")); !key.isEmpty()) {
            lines << QStringLiteral("Desktop’s key: %1").arg(key);
        }
        if (route.kind == InputRoute::Kind::command && !route.note.isEmpty()) {
            // The desktop's shortcut did not work out: what to bind in its own settings instead.
            const HotkeyOption option = m_environment.hotkeyManager ? m_environment.hotkeyManager->selectedHotkey1()
                                                                    : HotkeyOption::rightControl;
            const QString desktop = DesktopSession::currentDesktop();
            lines << KeyBindingLines::where(desktop);
            lines << KeyBindingLines::lines(desktop, option).split(QLatin1Char('\n'));
        }
        if (!route.missingConsent.isEmpty()) {
            lines << route.missingConsent;
        }
        if (const TypingRoute typing = DesktopRoutes::shared().typingRoute(); typing.kind != TypingRoute::Kind::none) {
            lines << QStringLiteral("Typing: %1").arg(typing.description);
        }
        for (const QString& line : lines) {
            m_hotkeyMenu->addAction(line)->setEnabled(false);
        }
        m_hotkeyMenu->addSeparator();
    }
    if (HotkeyManager* hotkeys = m_environment.hotkeyManager) {
        const HotkeyOption current = hotkeys->selectedHotkey1();
        for (const HotkeyOption option : HotkeyOptions::offeredCases()) {
            if (option == HotkeyOption::custom) {
                continue;  // recorded in the settings, never picked here
            }
            QAction* entry = addChoice(m_hotkeyMenu, HotkeyOptions::displayName(option), option == current);
            connect(entry, &QAction::triggered, hotkeys, [hotkeys, option] { hotkeys->setSelectedHotkey1(option); });
        }
    }
    m_hotkeyMenu->addSeparator();
    connect(m_hotkeyMenu->addAction(QStringLiteral("Custom Shortcut…")), &QAction::triggered, this,
            [this] { openWindowOn(QStringLiteral("Settings")); });
}
