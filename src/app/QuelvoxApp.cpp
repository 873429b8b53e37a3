#include "app/QuelvoxApp.h"

#include "app/CrashRelaunchGuard.h"
#include "app/QuitGuard.h"
#include "app/StandardDictationPeers.h"
#include "app/StandardOnboardingProbes.h"
#include "audio/MediaController.h"
#include "audio/Recorder.h"
#include "audio/SoundManager.h"
#include "cleanup/WordReplacement.h"
#include "controller/TranscriptionState.h"
#include "core/NotificationManager.h"
#include "core/SettingsKeys.h"
#include "core/Transcription.h"
#include "hotkeys/HotkeyManager.h"
#include "indicators/AppToastPresenter.h"
#include "indicators/CorrectionToastPresenter.h"
#include "indicators/MenuBarIconState.h"
#include "insertion/CursorPaster.h"
#include "insertion/DictionaryServiceProvider.h"
#include "platform/backends/DesktopBackendChooser.h"
#include "platform/base/AppRelauncher.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/SingleInstance.h"
#include "platform/base/TerminationSignals.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/DesktopColorScheme.h"
#include "platform/desktop/DesktopLauncherEntry.h"
#include "platform/desktop/DictationCommand.h"
#include "platform/desktop/GlobalInput.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/LoginItem.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/ShortcutNames.h"
#include "platform/desktop/Workspace.h"
#include "platform/desktop/x11/ActivationPolicy.h"
#include "platform/store/ModelStore.h"
#include "platform/update/FeedUpdateFramework.h"
#include "platform/update/ManagedCopy.h"
#include "ui/common/Appearance.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/main/AppIcon.h"
#include "ui/main/DataStoreNotice.h"
#include "ui/main/DataStoreNoticePresenter.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBarActions.h"
#include "ui/main/SettingsNotice.h"
#include "ui/main/TrayIcon.h"
#include "ui/window/MenuBarManager.h"
#include "ui/window/WindowManager.h"
#include "updates/AppUpdaterController.h"
#include "updates/FeedbackService.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>
#include <memory>

#include <unistd.h>

QUELVOX_LOGGING_CATEGORY(lcQuelvoxApp, "QuelvoxApp")

namespace {
// A crashed copy lingers 0.5 s before it exits, a relaunching one only until its event loop ends.
constexpr int kPreviousProcessWaitMs = 5000;
// The desktop's portal says whether it is light or dark within milliseconds; one that keeps the window
// waiting longer than this is not waited for.
constexpr std::chrono::milliseconds kDesktopSchemeWait{500};
// How long a start at login waits for the desktop's tray before it shows its window instead.
constexpr std::chrono::seconds kTrayWaitAtLogin{10};
}  // namespace

int QuelvoxApp::run(int argc, char* argv[]) {
    // "quelvox --dictate press" from a key binding: a message to the running copy, nothing more. (The
    // `quelvox` front program does this itself, before loading us; this serves a direct start.)
    if (const std::optional<int> status = DictationCommands::runFromArguments(argc, argv)) {
        return *status;
    }

    // scripts/install-user, once the copy is in place: its entries, before it ever starts.
    if (argc == 2 && std::string_view(argv[1]) == kInstallDesktopFilesArgument) {
        qputenv("QT_QPA_PLATFORM", "offscreen");  // icons are drawn, nothing is shown
        QGuiApplication app(argc, argv);
        LoginItem loginItem;
        return installDesktopFiles(loginItem) ? 0 : 1;
    }

    // whisper.cpp's GPU back end reads this; set before anything can load the speech engine.
    qputenv("GGML_METAL_NO_RESIDENCY", "1");
    // Our windows stay on X11 (XWayland in a Wayland session), where panels can float, stay on top
    // and keep out of the way of the focus.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }

    QApplication::setApplicationName(QStringLiteral("Quelvox"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quelvox"));
    QApplication::setOrganizationDomain(QStringLiteral("quelvox.com"));
    QApplication::setDesktopFileName(QStringLiteral("com.quelvox.app"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // closing the window leaves Quelvox in the tray
    new QuitGuard(app);                               // no window can refuse a quit
    Logging::install();
    // The application's own icon, for every window and for the About pane.
    QApplication::setWindowIcon(AppIcon::icon());
    DesktopBackendChooser::install();

    // Started by a copy that crashed or relaunched itself: that copy must be gone before this one claims
    // the single instance, or it would step aside for a process about to end.
    const QByteArray previousPid = qgetenv(AppRelauncher::kRelaunchedAfterVariable);
    if (!previousPid.isEmpty()) {
        qunsetenv(AppRelauncher::kRelaunchedAfterVariable);
        if (!SingleInstance::waitForProcessExit(previousPid.toLongLong(), kPreviousProcessWaitMs)) {
            qCWarning(lcQuelvoxApp) << "the previous copy" << previousPid << "is still running";
        }
    }

    const bool addSelection = QCoreApplication::arguments().contains(DesktopLauncherEntry::kAddSelectionArgument);
    if (addSelection && forwardLauncherAction(DesktopLauncherEntry::kAddSelectionAction)) {
        return 0;  // the running copy takes the selection
    }

    // Started by the desktop at login (the autostart entry says so): the user is busy elsewhere, so the
    // window neither shows nor takes the focus, and a copy already running is left as it is.
    const bool atLogin = QCoreApplication::arguments().contains(LoginItem::kAtLoginArgument);
    SingleInstance instance;
    switch (instance.claim(atLogin ? SingleInstance::Greeting::quiet : SingleInstance::Greeting::activate)) {
    case SingleInstance::Role::secondary:
        qCInfo(lcQuelvoxApp) << (atLogin ? "another copy is running; this start at login steps aside"
                                         : "another copy is running; asked it to show its window");
        return 0;
    case SingleInstance::Role::blocked: {
        // Said in words: a start that quietly ends (or runs twice) leaves the user guessing.
        qCCritical(lcQuelvoxApp).noquote() << "Unable to start:" << instance.blockedReason();
        std::unique_ptr<ConfirmationSheet> alert(ConfirmationSheet::warning(
            nullptr, QStringLiteral("Unable to Start"), instance.blockedReason(), QStringLiteral("Quit")));
        alert->exec();
        return 1;
    }
    case SingleInstance::Role::primary:
        break;
    }
    instance.setCommandHandler([](const QByteArray& line) -> std::function<void()> {
        const std::optional<DictationCommand> command =
            DictationCommands::fromLine(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
        if (!command) {
            return {};
        }
        return [command = *command, time = GlobalInput::steadyNow()] {
            GlobalInput::shared().handleCommand(command, time);
        };
    });

    UserDefaults& defaults = UserDefaults::standard();
    defaults.registerDefaults({{QStringLiteral("NSApplicationCrashOnExceptions"), false}});
    registerDefaults(defaults);
    FeedUpdateFramework::registerDefaults(defaults);
    FeedbackService::registerDefaults(defaults);
    migrateRecorderType(defaults);
    LoginItem loginItem;
    enableLoginItemOnFirstRun(defaults, loginItem);
    updateLoginEntry(loginItem);

    DataStoreOpening opening = openDataStore(storeFolder());
    if (opening.mode == DataStoreOpening::Mode::failed) {
        std::unique_ptr<ConfirmationSheet> alert(
            ConfirmationSheet::warning(nullptr, QStringLiteral("Unable to Start"),
                                       unableToStartText(opening.error.description), QStringLiteral("Quit")));
        alert->exec();
        return 1;  // a start that could not happen is not a success
    }

    QuelvoxApp shell(defaults, std::move(opening));
    shell.m_addSelectionAtLaunch = addSelection;
    connect(&instance, &SingleInstance::activationRequested, &shell, &QuelvoxApp::activateMainWindow);
    TerminationSignals termination;
    connect(&termination, &TerminationSignals::terminationRequested, &app, [] { QApplication::quit(); });
    tellAboutUnreadableSettings(defaults, [&shell, atLogin] {
        if (atLogin) {
            shell.startAtLogin();
        } else {
            shell.showMainWindowAtLaunch();
        }
    });
    return QApplication::exec();
}

QuelvoxApp::QuelvoxApp(UserDefaults& defaults, DataStoreOpening opening)
    : m_defaults(defaults), m_modelContainer(std::move(opening.store)) {
    // Every toast, and every status note the user must see, goes through this one presenter.
    m_toasts = std::make_unique<AppToastPresenter>(NotificationManager::shared());
    ToastPresenter::install(*m_toasts);
    m_correctionQuestions = std::make_unique<CorrectionToastPresenter>();
    CorrectionApprovalPresenter::install(*m_correctionQuestions);
    // Cues unmute an output that a recording muted, so that they are heard.
    SoundManager::shared().setCueUnmuteHook(MediaController::shared());
    // An output a crashed or killed run muted for its dictation is given back before anything can
    // record (and take that mute for the user's own).
    MediaController::shared().restoreOutputsLeftMuted();
    connect(&Workspace::shared(), &Workspace::didWake, this, [] { SoundManager::shared().handleSystemWake(); });
    m_peers = std::make_unique<StandardDictationPeers>(StandardDictationPeers::Shell{
        .activateApplication =
            [this] {
                // In front and, in tray-only mode, in the taskbar while open: the controller brings the
                // window up to explain why the key could not start, and a window behind the user's
                // program or out of the taskbar explains nothing.
                if (!m_menuBarManager->showMainWindow()) {
                    m_mainWindow->showAndActivate();
                }
            },
        .openMainWindowOn =
            [this](const QString& destination) { m_menuBarManager->openMainWindowAndNavigate(destination); },
        .setApplicationIconImage = [this](const QImage& image) { setApplicationIconImage(image); },
        .showToast = [](const QString& message, NotificationType type,
                        double seconds) { ToastPresenter::shared().show(message, type, seconds); },
    });
    TranscriptionState::Services services = TranscriptionState::Services::standard(*m_peers);
    services.storeMode = opening.mode;
    m_transcriptionState = std::make_unique<TranscriptionState>(m_modelContainer->mainContext(), services);
    // The window a shortcut brings up (the selection added to the dictionary) shows in the taskbar
    // also in tray-only mode, as it does when the tray or another program asks for it.
    m_hotkeyManager = std::make_unique<HotkeyManager>(
        *m_transcriptionState, HotkeyManager::Services::standard(
                                   *m_transcriptionState, [this] { return m_menuBarManager->showMainWindow(); }));
    m_menuBarManager = std::make_unique<MenuBarManager>(m_defaults, Clock::system());
    GlobalShortcuts shortcuts(m_defaults);
    storeDefaultRecorderShortcut(shortcuts);
    AppUpdaterController::shared();

    m_menuBarIconState = std::make_unique<MenuBarIconState>();
    // The look before any window exists, so that none is drawn in other colours first.
    Appearance::follow(m_defaults);
    m_onboardingProbes = std::make_unique<StandardOnboardingProbes>();
    const ViewEnvironment environment{
        .transcriptionState = *m_transcriptionState,
        .modelContext = m_modelContainer->mainContext(),
        .defaults = m_defaults,
        .clock = Clock::system(),
        .hotkeyManager = m_hotkeyManager.get(),
        .menuBarManager = m_menuBarManager.get(),
        .onboardingProbes = m_onboardingProbes.get(),
    };
    m_menuBarActions = std::make_unique<MenuBarActions>(environment, MenuBarActions::Services::standard());
    m_mainWindow = std::make_unique<MainWindow>(environment, m_menuBarActions.get());
    if (auto notice = DataStoreNotice::about(opening)) {
        m_storeNotice = std::make_unique<DataStoreNoticePresenter>(*notice, *m_mainWindow, *m_toasts,
                                                                   [this] { m_menuBarActions->quit()->trigger(); });
    }
    m_trayIcon = std::make_unique<TrayIcon>(*m_menuBarIconState, *m_menuBarActions);
    connect(m_trayIcon.get(), &TrayIcon::menuOpenChanged, m_hotkeyManager.get(), &HotkeyManager::setMenuOpen);
    connect(m_mainWindow.get(), &MainWindow::contentFirstShown, this, &QuelvoxApp::wireLaunch);
}

QuelvoxApp::~QuelvoxApp() = default;

void QuelvoxApp::registerDefaults(UserDefaults& defaults) {
    // The settings page's own keys come from its table; the rest belong to the sounds and the indicators.
    defaults.registerDefaults(SettingsKeys::registeredDefaults());
    defaults.registerDefaults({
        {QStringLiteral("soundTheme"), QStringLiteral("Taps")},
        {QStringLiteral("FloatingRecorderEnabled"), true},
        {QStringLiteral("NotchRecorderEnabled"), false},
        {QStringLiteral("MenuBarRecorderEnabled"), true},
        {QStringLiteral("isSoundEnabled"), true},
        {QStringLiteral("soundVolume"), 1.0},
    });
}

void QuelvoxApp::migrateRecorderType(UserDefaults& defaults) {
    const QString key = QStringLiteral("RecorderType");
    const QVariant legacy = defaults.object(key);
    if (legacy.typeId() != QMetaType::QString || defaults.boolValue(QStringLiteral("RecorderTypeMigrated"))) {
        return;
    }
    const QString type = legacy.toString();
    defaults.setBool(QStringLiteral("FloatingRecorderEnabled"), type == QLatin1String("mini"));
    defaults.setBool(QStringLiteral("NotchRecorderEnabled"), type == QLatin1String("notch"));
    defaults.setBool(QStringLiteral("MenuBarRecorderEnabled"), type == QLatin1String("menuBar"));
    defaults.setBool(QStringLiteral("RecorderTypeMigrated"), true);
    defaults.remove(key);
}

void QuelvoxApp::enableLoginItemOnFirstRun(UserDefaults& defaults, LoginItem& loginItem) {
    const QString key = QStringLiteral("hasSetInitialDefaults");
    if (defaults.boolValue(key)) {
        return;
    }
    if (!loginItem.setEnabled(true)) {
        qCWarning(lcQuelvoxApp) << "could not turn on launch at login";
    }
    defaults.setBool(key, true);
}

void QuelvoxApp::storeDefaultRecorderShortcut(GlobalShortcuts& shortcuts) {
    if (!shortcuts.shortcut(ShortcutNames::toggleMiniRecorder)) {
        shortcuts.setShortcut(ShortcutNames::toggleMiniRecorder, QKeySequence(Qt::ALT | Qt::Key_Slash));
    }
}

ModelSchema QuelvoxApp::storeSchema() {
    return ModelSchema(QVersionNumber(1, 0, 0), {Transcription::schema(), WordReplacement::schema()});
}

QString QuelvoxApp::storeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/com.quelvox.app");
}

DataStoreOpening QuelvoxApp::openDataStore(const QString& folder, const DataStoreOpener::Options& options) {
    return DataStoreOpener::open(folder, storeSchema(), options);
}

QString QuelvoxApp::unableToStartText(const QString& errorDescription) {
    return QStringLiteral("Quelvox could not initialize its data store. Please try reinstalling the app.\n\nError: ") +
           errorDescription;
}

ConfirmationSheet* QuelvoxApp::tellAboutUnreadableSettings(const UserDefaults& defaults,
                                                           const std::function<void()>& then) {
    const std::optional<SettingsNotice> notice = SettingsNotice::about(defaults);
    if (!notice) {
        then();
        return nullptr;
    }
    qCWarning(lcQuelvoxApp).noquote() << "Settings notice before the window:" << notice->text;
    ConfirmationSheet* box =
        DataStoreNoticePresenter::makeDialog(notice->title, notice->text, notice->keptAsidePath, nullptr);
    box->setObjectName(QStringLiteral("settingsNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box, then, Qt::SingleShotConnection);
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}

void QuelvoxApp::showMainWindowAtLaunch() {
    if (m_menuBarManager->isMenuBarOnly()) {
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            if (m_storeNotice) {
                m_storeNotice->presentInTray();
            }
            wireLaunch();  // no window to wait for: the tray is the way in
            return;
        }
        // Without a tray, a tray-only start would leave no way in at all.
        qCWarning(lcQuelvoxApp) << "tray only, but this desktop has no tray: showing the window";
        ActivationPolicy::set(ActivationPolicy::Policy::regular);
    }
    // Shown once, when start-up has settled: the desktop has said whether it is light or dark (the window
    // would otherwise change colours right after appearing), and the window has its style and place (a
    // change of style takes a shown window off the screen and back, and a window manager coming up at
    // that moment can lose it).
    DesktopColorScheme& desktop = DesktopColorScheme::shared();
    if (desktop.isSettled()) {
        presentMainWindow();
        return;
    }
    connect(&desktop, &DesktopColorScheme::settled, this, &QuelvoxApp::presentMainWindow, Qt::SingleShotConnection);
    QTimer::singleShot(kDesktopSchemeWait, this, &QuelvoxApp::presentMainWindow);
}

void QuelvoxApp::startAtLogin() {
    qCInfo(lcQuelvoxApp) << "started at login: in the tray, the window stays closed";
    wireLaunch();  // no window to wait for: the recording key works from now on
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        if (m_storeNotice) {
            m_storeNotice->presentInTray();
        }
        return;
    }
    // A panel starting at login may bring its tray a little after us. Without one by then, the window is
    // the only way in: it shows, in the taskbar, but leaves the focus where the user is.
    QTimer::singleShot(kTrayWaitAtLogin, this, [this] {
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            if (m_storeNotice) {
                m_storeNotice->presentInTray();
            }
            return;
        }
        qCWarning(lcQuelvoxApp) << "started at login on a desktop without a tray: showing the window unfocused";
        ActivationPolicy::set(ActivationPolicy::Policy::regular);
        m_mainWindow->setAttribute(Qt::WA_ShowWithoutActivating, true);
        presentMainWindow();
        m_mainWindow->setAttribute(Qt::WA_ShowWithoutActivating, false);
    });
}

void QuelvoxApp::presentMainWindow() {
    if (m_windowPresented) {
        return;
    }
    m_windowPresented = true;
    WindowManager::shared().configureWindow(m_mainWindow.get());
}

void QuelvoxApp::wireLaunch() {
    if (m_launchWired) {
        return;
    }
    m_launchWired = true;
    m_menuBarManager->configure(m_modelContainer.get(), m_transcriptionState.get());
    m_menuBarIconState->bind(m_transcriptionState.get());
    // The window was styled, placed and the appearance applied before it was first shown.
    CrashRelaunchGuard::install();
    // Every change is saved when it happens (only a dictation the disk had no room for may wait), so
    // quitting need not wait for anything but a recording under way, the clipboard (X11 content dies
    // with its owner, so a clipboard manager gets ours first) and the store: closed, it folds its journal
    // into the file, which then opens without it next time (a journal left beside the file lets SQLite open
    // it even on a disk with no room left, unnoticed until a save fails).
    connect(qApp, &QCoreApplication::aboutToQuit, [store = m_modelContainer.get(), state = m_transcriptionState.get()] {
        // A quit while the key is held (a logout, the menu) keeps all that was said up to it: the
        // recording is completed on disk first, and the next start offers it as an interrupted dictation.
        state->recorder().completeRecordingBeforeQuit();
        CursorPaster::prepareForQuit();
        // A quit in the middle of a dictation, or before its delayed unmute, gives the output back now.
        MediaController::shared().restoreOutputsLeftMuted();
        // A dictation the disk had no room for gets its last chance before the store closes.
        state->storeUnsavedDictations();
        store->close();
        ::_exit(0);
    });
    offerDesktopServices();
    QTimer::singleShot(0, m_transcriptionState.get(), [state = m_transcriptionState.get()] { state->resetOnLaunch(); });
}

void QuelvoxApp::setApplicationIconImage(const QImage& image) {
    // The recording badge goes on the window (taskbar) icon only: the tray image shows the recording
    // itself. A null image takes the badge off.
    const QIcon icon = image.isNull() ? AppIcon::icon() : QIcon(QPixmap::fromImage(image));
    QApplication::setWindowIcon(icon);
    if (m_mainWindow) {
        m_mainWindow->setWindowIcon(icon);
    }
}

bool QuelvoxApp::installDesktopFiles(LoginItem& loginItem) {
    const bool launcher = installLauncherEntry();
    updateLoginEntry(loginItem);
    return launcher;
}

bool QuelvoxApp::installLauncherEntry() {
    // A self-updating copy is started through its "current" link, so that launchers follow its updates.
    const auto managedCopy = ManagedCopy::locate(QStringLiteral("/proc/self/exe"));
    const bool launcher = DesktopLauncherEntry(QString(), managedCopy ? managedCopy.value().launcher() : QString())
                              .install({AppIcon::svg(), &AppIcon::render});
    if (!launcher) {
        qCWarning(lcQuelvoxApp) << "the launcher entry or its icon could not be written";
    }
    return launcher;
}

void QuelvoxApp::updateLoginEntry(LoginItem& loginItem) {
    // An entry written by an earlier copy would start this one as if the user had: shown and focused. A
    // self-updating copy is the one the user installed, so its login entry starts it rather than a build
    // tree or another copy that may be gone tomorrow.
    const bool managed = static_cast<bool>(ManagedCopy::locate(QStringLiteral("/proc/self/exe")));
    loginItem.updateEntry(managed ? LoginItem::Program::adopted : LoginItem::Program::kept);
}

void QuelvoxApp::offerDesktopServices() {
    // Drawing the icon's sizes is work the start's first dictation should not wait behind: the files are
    // checked here, once the app is up, as the launcher entry always was.
    installLauncherEntry();
    // A text from another program brings the window forward, in the taskbar even in tray-only mode
    // (going back to the tray alone when the window closes is the tray's business).
    m_dictionaryService = std::make_unique<DictionaryServiceProvider>(
        DictionaryServiceProvider::Services{NotificationCenter::defaultCenter(), Pasteboard::shared(), [] {
                                                ActivationPolicy::set(ActivationPolicy::Policy::regular);
                                                WindowManager::shared().showMainWindow();
                                            }});
    m_dictionaryService->registerService();
    if (m_addSelectionAtLaunch) {
        m_dictionaryService->addSelectionToDictionary();
    }
}

bool QuelvoxApp::forwardLauncherAction(const QString& action) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(DictionaryServiceProvider::kServiceName)) {
        return false;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(DictionaryServiceProvider::kServiceName, DictionaryServiceProvider::kObjectPath,
                                       QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"));
    call << action << QVariantList() << QVariantMap();
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

void QuelvoxApp::activateMainWindow() {
    qCInfo(lcQuelvoxApp) << "another copy asked for the main window";
    if (WindowManager::shared().showMainWindow() == nullptr) {
        m_mainWindow->showAndActivate();
    }
}
