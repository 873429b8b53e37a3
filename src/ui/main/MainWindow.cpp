#include "ui/main/MainWindow.h"

#include "core/AppNotifications.h"
#include "core/SettingsKeys.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "ui/dictionary/AddToDictionarySheet.h"
#include "ui/main/AppIcon.h"
#include "ui/main/ContentView.h"
#include "ui/main/CrossFadeStack.h"
#include "ui/main/MenuBarActions.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/window/MenuBarManager.h"
#include "ui/window/WindowManager.h"
#include "updates/CheckForUpdatesAction.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QShowEvent>

QUELVOX_LOGGING_CATEGORY(lcMainWindow, "MainWindow")

MainWindow::MainWindow(ViewEnvironment environment, MenuBarActions* actions, QWidget* parent)
    : QMainWindow(parent),
      m_actions(actions),
      m_environment(environment),
      m_defaults(environment.defaults),
      m_modelContext(environment.modelContext),
      m_stack(new CrossFadeStack(CrossFadeStack::kFadeMilliseconds, this)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quelvox"));
    setWindowIcon(AppIcon::icon());
    setCentralWidget(m_stack);
    WindowManager::placeOnPrimaryScreen(this);
    // Until the launch wiring registers it, so that the tray can open it even when the app starts in
    // the tray only and the wiring leaves the window alone.
    if (WindowManager::shared().resolveMainWindow() == nullptr) {
        WindowManager::shared().registerMainWindowIfNeeded(this);
    }

    buildMenus();

    followOnboardingState();
    m_defaults.observe(OnboardingView::completedKey, this, [this] { followOnboardingState(); });

    NotificationCenter::defaultCenter().addObserver(
        AppNotifications::showDictionarySheet, this, [this](const Notification& notification) {
            if (const auto text = AppNotifications::dictionarySheetText(notification)) {
                presentDictionarySheet(*text);
            } else {
                qCInfo(lcMainWindow) << "add-to-dictionary request without a text; ignored";
            }
        });
}

MainWindow::~MainWindow() = default;

void MainWindow::showAndActivate() {
    WindowManager::showAndActivate(this);
}

OnboardingView* MainWindow::onboardingView() const {
    return qobject_cast<OnboardingView*>(m_stack->currentView());
}

ContentView* MainWindow::contentView() const {
    return qobject_cast<ContentView*>(m_stack->currentView());
}

void MainWindow::buildMenus() {
    m_windowMenu = new QMenu(QStringLiteral("Quelvox"), this);
    m_windowMenu->setObjectName(QStringLiteral("windowMenu"));

    // The update check right after About, as the application menu had it; then the tray's own actions
    // where there are some, so that both menus always say and do the same.
    QAction* about = m_windowMenu->addAction(QStringLiteral("About Quelvox"));
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);
    m_windowMenu->addAction(m_actions != nullptr ? m_actions->checkForUpdates()
                                                 : new CheckForUpdatesAction(m_windowMenu));
    m_windowMenu->addSeparator();
    if (m_actions != nullptr) {
        m_windowMenu->addAction(m_actions->sendFeedback());
        m_windowMenu->addAction(m_actions->taskbarIcon());
        m_windowMenu->addAction(m_actions->launchAtLogin());
        connect(m_windowMenu, &QMenu::aboutToShow, m_actions, &MenuBarActions::refreshLaunchAtLogin);
        m_windowMenu->addSeparator();
    }

    QAction* quit =
        m_actions != nullptr ? m_actions->quit() : new QAction(QStringLiteral("Quit Quelvox"), m_windowMenu);
    if (m_actions == nullptr) {
        connect(quit, &QAction::triggered, this, [] { QCoreApplication::quit(); });
    }
    m_windowMenu->addAction(quit);
    // Ctrl+Q quits from anywhere in the window, as it did from the menu bar.
    auto* quitKey = new QAction(this);
    quitKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitKey, &QAction::triggered, quit, &QAction::trigger);
    addAction(quitKey);
}

void MainWindow::showAbout() {
    // The settings' About pane is the app's one About: version, links, feedback and acknowledgements.
    if (ContentView* content = contentView()) {
        content->navigateTo(QStringLiteral("About"));
    }
}

void MainWindow::followOnboardingState() {
    const bool completed =
        m_defaults.boolValue(OnboardingView::completedKey, SettingsKeys::boolDefault(OnboardingView::completedKey));
    if (completed ? contentView() != nullptr : onboardingView() != nullptr) {
        return;
    }
    qCInfo(lcMainWindow) << (completed ? "showing the main content" : "showing the first-run page");
    QWidget* next = nullptr;
    if (completed) {
        auto* content = new ContentView(m_environment);
        content->setWindowMenu(m_windowMenu);
        next = content;
    } else {
        next = new OnboardingView(m_environment, m_environment.onboardingProbes);
    }
    // A hidden window has nothing to animate; its next showing starts on the right view.
    m_stack->setView(next, isVisible());
}

void MainWindow::presentDictionarySheet(const QString& word) {
    const DictionarySheetItem item = DictionarySheetItem::make(word);
    m_dictionaryItem = item;
    qCInfo(lcMainWindow) << "add-to-dictionary request" << item.id << privateText(word);

    // A newer request replaces a sheet still open; its dismissal must not clear the new item.
    if (m_dictionarySheet) {
        qCInfo(lcMainWindow) << "replacing the open add-to-dictionary sheet";
        m_dictionarySheet->reject();
    }
    // A sheet belongs to a visible window: the request may come while Quelvox sits in the tray, and then
    // the window shows in the taskbar while it is open, whoever asked (the tray, a shortcut, the bus).
    if (m_environment.menuBarManager == nullptr || !m_environment.menuBarManager->showMainWindow()) {
        showAndActivate();
    }

    auto* sheet = new AddToDictionarySheet(item.word, m_modelContext, this);
    m_dictionarySheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet, id = item.id] {
        if (m_dictionaryItem && m_dictionaryItem->id == id) {
            m_dictionaryItem.reset();
        }
        sheet->deleteLater();
    });
    sheet->open();  // window-modal
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_wasShown) {
        return;
    }
    m_wasShown = true;
    // Queued, so that whoever reacts sees the window fully shown and may move or show it again.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT contentFirstShown(); }, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Only the user's close (from the window manager) is turned into a hide: a close requested by the app
    // itself, as when quitting, must go through, or the window would keep the app from quitting.
    if (event->spontaneous()) {
        event->ignore();
        hide();
        return;
    }
    QMainWindow::closeEvent(event);
}
