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
#include "ui/onboarding/OnboardingView.h"
#include "ui/window/WindowManager.h"
#include "updates/CheckForUpdatesAction.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShowEvent>

QUELVOX_LOGGING_CATEGORY(lcMainWindow, "MainWindow")

MainWindow::MainWindow(ViewEnvironment environment, QWidget* parent)
    : QMainWindow(parent),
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
    m_applicationMenu = menuBar()->addMenu(QStringLiteral("Quelvox"));

    QAction* about = m_applicationMenu->addAction(QStringLiteral("About Quelvox"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);

    m_applicationMenu->addAction(new CheckForUpdatesAction(m_applicationMenu));
    m_applicationMenu->addSeparator();

    QAction* quit = m_applicationMenu->addAction(QStringLiteral("Quit Quelvox"));
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [] { QCoreApplication::quit(); });
}

void MainWindow::showAbout() {
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("About Quelvox"));
    box->setIconPixmap(AppIcon::icon().pixmap(64, 64));
    box->setText(QStringLiteral("<b>Quelvox</b> %1").arg(QStringLiteral(QUELVOX_VERSION)));
    box->setInformativeText(QStringLiteral("Hold-to-talk dictation for Linux desktops."));
    box->open();
}

void MainWindow::followOnboardingState() {
    const bool completed =
        m_defaults.boolValue(OnboardingView::completedKey, SettingsKeys::boolDefault(OnboardingView::completedKey));
    if (completed ? contentView() != nullptr : onboardingView() != nullptr) {
        return;
    }
    qCInfo(lcMainWindow) << (completed ? "showing the main content" : "showing the first-run page");
    QWidget* next = completed ? static_cast<QWidget*>(new ContentView(m_environment)) : new OnboardingView(m_defaults);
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
    // A sheet belongs to a visible window: the request may come while Quelvox sits in the tray.
    showAndActivate();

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
