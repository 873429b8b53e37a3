#pragma once

#include "platform/store/DataStoreOpener.h"
#include "platform/store/ModelSchema.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <string_view>
#include <memory>

class AppToastPresenter;
class AppUpdaterController;
class CorrectionToastPresenter;
class DataStoreNoticePresenter;
class DictionaryServiceProvider;
class GlobalShortcuts;
class HotkeyManager;
class LoginItem;
class MainWindow;
class MenuBarActions;
class MenuBarIconState;
class StandardOnboardingProbes;
class MenuBarManager;
class ModelStore;
class SingleInstance;
class StandardDictationPeers;
class TrayIcon;
class TranscriptionState;
class UserDefaults;

// The application: start-up in its fixed order (environment, single instance, registered defaults,
// legacy migration, first-run login item, data store, long-lived objects), the main window and the
// tray, and the one-time wiring when the window content first appears.
class ConfirmationSheet;

class QuelvoxApp : public QObject {
    Q_OBJECT

public:
    static int run(int argc, char* argv[]);

    // Started with this argument alone, the program writes the desktop's entries for itself and ends:
    // the launcher entry with its icon, and the login entry taken over (see installDesktopFiles).
    static constexpr std::string_view kInstallDesktopFilesArgument = "--install-desktop-files";

    ~QuelvoxApp() override;

    // The start-up steps, each on its own so they can be checked one by one.
    static void registerDefaults(UserDefaults& defaults);
    static void migrateRecorderType(UserDefaults& defaults);
    static void enableLoginItemOnFirstRun(UserDefaults& defaults, LoginItem& loginItem);
    static void storeDefaultRecorderShortcut(GlobalShortcuts& shortcuts);

    static ModelSchema storeSchema();
    static QString storeFolder();

    // The store file in `folder` by the app's schema; see DataStoreOpener for what a fault leads to.
    static DataStoreOpening openDataStore(const QString& folder, const DataStoreOpener::Options& options = {});

    // The informative text of the "Unable to Start" alert.
    static QString unableToStartText(const QString& errorDescription);

    // When the settings file could not be read: shows the dialog that says so and where the file was
    // kept, and calls `then` once it is answered, so that nothing (the first-run wizard, its download)
    // starts before the user knows why it starts. Without anything to tell: `then` at once, no dialog.
    static ConfirmationSheet* tellAboutUnreadableSettings(const UserDefaults& defaults,
                                                          const std::function<void()>& then);

private:
    QuelvoxApp(UserDefaults& defaults, DataStoreOpening opening);
    void showMainWindowAtLaunch();
    // Started by the desktop at login: in the tray, the window neither shown nor focused.
    void startAtLogin();
    // The window's first showing, in its final style, place and colours.
    void presentMainWindow();
    void wireLaunch();
    void activateMainWindow();
    // The launcher entry, its D-Bus service file and icon, and an update of the login entry; false when
    // the launcher's files could not be written.
    static bool installDesktopFiles(LoginItem& loginItem);
    // The launcher entry, its D-Bus service file and icon; false when they could not be written.
    static bool installLauncherEntry();
    // The login entry, where there is one, made to start this copy as a login start.
    static void updateLoginEntry(LoginItem& loginItem);
    // The dictionary service on the session bus.
    void offerDesktopServices();
    // Hands an action of the launcher to the copy that runs; false when none serves on the bus.
    static bool forwardLauncherAction(const QString& action);

    void setApplicationIconImage(const QImage& image);

    UserDefaults& m_defaults;
    std::unique_ptr<ModelStore> m_modelContainer;
    std::unique_ptr<AppToastPresenter> m_toasts;
    std::unique_ptr<CorrectionToastPresenter> m_correctionQuestions;
    std::unique_ptr<StandardDictationPeers> m_peers;
    std::unique_ptr<TranscriptionState> m_transcriptionState;
    std::unique_ptr<HotkeyManager> m_hotkeyManager;
    std::unique_ptr<MenuBarManager> m_menuBarManager;
    std::unique_ptr<MenuBarIconState> m_menuBarIconState;
    std::unique_ptr<StandardOnboardingProbes> m_onboardingProbes;
    // The window's menu shows the tray's actions: they outlive it.
    std::unique_ptr<MenuBarActions> m_menuBarActions;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<TrayIcon> m_trayIcon;
    std::unique_ptr<DictionaryServiceProvider> m_dictionaryService;
    std::unique_ptr<DataStoreNoticePresenter> m_storeNotice;  // only when the store did not open as usual
    bool m_launchWired = false;
    bool m_windowPresented = false;
    // Started by the launcher action that adds the selection to the dictionary: run it once serving.
    bool m_addSelectionAtLaunch = false;
};
