/*
 * Drives a main window through its life: the page it shows for the onboarding flag, the fade
 * between pages, closing and reopening, the command menu and the dictionary sheet. The fixture
 * gives each test a fresh environment; a test builds a window on that environment's view, then
 * changes a default, posts a notification or clicks, and reads the outcome from the window's
 * accessors. Default changes and notifications act before the call returns, so their results are
 * checked directly. Fades need a running event loop and are waited for, while deletions queued by
 * Qt are often flushed by hand.
 */
#include "cleanup/WordReplacement.h"
#include "core/AppNotifications.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/x11/ActivationPolicy.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "ui/TestViewEnvironment.h"
#include "ui/UiTestHelpers.h"
#include "ui/dictionary/AddToDictionarySheet.h"
#include "ui/main/ContentView.h"
#include "ui/main/CrossFadeStack.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBarActions.h"
#include "ui/main/Sidebar.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/window/MenuBarManager.h"
#include "ui/window/WindowManager.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The key that finishing the onboarding sets to true and the window follows; tests write it
// themselves to make the window switch pages.
const QString kCompleted = QStringLiteral("hasCompletedOnboarding");

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_env = std::make_unique<TestViewEnvironment>();
        m_defaults = &m_env->defaults();
    }

    // The window goes first, while the environment it was built on still exists. Widgets that were
    // only queued for deletion are then really deleted, so that they do not live on into the next
    // test.
    void TearDown() override {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The new window is constructed before the assignment destroys the old one, so two exist for a
    // moment, and a reference from an earlier call dangles afterwards.
    MainWindow& makeWindow() {
        m_window = std::make_unique<MainWindow>(m_env->view());
        return *m_window;
    }

    // Shows the window and lets the queued first-show work run.
    void showWindow() {
        m_window->show();
        QCoreApplication::processEvents();
    }

    // Needs a window: call it only after one has been made.
    bool fadeSettled() const { return !m_window->contentStack()->isFading(); }

    // Declared before the window, so that it is destroyed after it; m_defaults only borrows from
    // it.
    std::unique_ptr<TestViewEnvironment> m_env;
    UserDefaults* m_defaults = nullptr;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowTest, OpensAtItsDefaultSizeCentredOnThePrimaryScreen) {
    MainWindow& window = makeWindow();
    showWindow();

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quelvox"));
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    EXPECT_EQ(window.size(), QSize(950, 730));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GE(screen.width(), 950) << "the test screen must hold the window";
    // QRect's right edge is left + width - 1, for the screen and the window alike, so the two
    // margins compare directly. On a screen 1920 wide starting at 0, the window spans 485 to 1434,
    // and 1919 - 1434 is 485 again.
    EXPECT_EQ(window.geometry().left() - screen.left(), screen.right() - window.geometry().right());
    EXPECT_EQ(window.geometry().top() - screen.top(), screen.bottom() - window.geometry().bottom());

    const QPixmap shot = window.grab();
    EXPECT_EQ(shot.deviceIndependentSize().toSize(), QSize(950, 730));
}

TEST_F(MainWindowTest, ShowsTheViewMatchingTheOnboardingFlag) {
    struct Case {
        const char* name;
        std::optional<bool> completed;
        bool expectContent;
    };
    const Case cases[] = {
        {"first run, flag absent", std::nullopt, false},
        {"flag false", false, false},
        {"flag true", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From the second case on, the previous case's window is still open here and may react to
        // the change as well. makeWindow() then replaces it, so the checks see a window that
        // started out with this value.
        if (c.completed) {
            m_defaults->setBool(kCompleted, *c.completed);
        } else {
            m_defaults->remove(kCompleted);
        }
        MainWindow& window = makeWindow();
        showWindow();

        EXPECT_EQ(window.contentView() != nullptr, c.expectContent);
        EXPECT_EQ(window.onboardingView() != nullptr, !c.expectContent);
        EXPECT_FALSE(window.contentStack()->isFading()) << "the first view appears without a fade";
        const QImage shot = window.grab().toImage();
        // An image's size counts device pixels, so this equality holds at a scale factor of one.
        EXPECT_EQ(shot.size(), window.size());
        EXPECT_EQ(shot.width(), 950);
        if (c.expectContent) {
            // The pages keep their minimum; the window grows by its menu bar to hold them.
            EXPECT_GE(window.centralWidget()->height(), 730);
        }
        EXPECT_GT(distinctColours(shot), 20) << "the screenshot looks blank";
    }
}

TEST_F(MainWindowTest, FinishingOnboardingFadesToTheContentAndTheFirstRunPageComesBackWhenTheFlagIsCleared) {
    MainWindow& window = makeWindow();
    showWindow();
    // Becomes null when the page is deleted, which is how the wait below learns that the page is
    // really gone.
    QPointer<OnboardingView> wizard = window.onboardingView();
    ASSERT_TRUE(wizard);
    const QImage wizardShot = window.centralWidget()->grab().toImage();

    // The flag is set and the window switches inside this call; no event loop runs before the
    // checks that follow.
    wizard->model().finish();

    EXPECT_TRUE(m_defaults->boolValue(kCompleted));
    ASSERT_NE(window.contentView(), nullptr) << "the content takes over as soon as the flag is set";
    EXPECT_TRUE(window.contentStack()->isFading());
    OnboardingView* leaving = wizard.data();
    ASSERT_NE(leaving, nullptr) << "the first-run page stays on screen while it fades out";
    EXPECT_TRUE(leaving->isVisible());
    auto* fadeIn = qobject_cast<QGraphicsOpacityEffect*>(window.contentView()->graphicsEffect());
    ASSERT_NE(fadeIn, nullptr);
    // Exactly zero because no events have been processed since the fade began, so its animation
    // has not advanced. Processing events before this line would make the value depend on timing.
    EXPECT_DOUBLE_EQ(fadeIn->opacity(), 0.0);

    // The end of the fade and the deletion of the old page need not fall in the same pass of the
    // event loop, so both are waited for. The limit leaves ample room for a fade of 500 ms.
    ASSERT_TRUE(waitUntil([&] { return fadeSettled() && wizard.isNull(); }, 3000));
    EXPECT_NE(window.contentView(), nullptr);
    EXPECT_EQ(window.contentView()->graphicsEffect(), nullptr) << "no effect is left behind at full opacity";
    EXPECT_TRUE(window.isVisible()) << "the window switches in place";
    const QImage contentShot = window.centralWidget()->grab().toImage();
    EXPECT_GT(distinctColours(contentShot), 20);
    EXPECT_NE(contentShot, wizardShot);

    QPointer<ContentView> content = window.contentView();
    // The way back works through the flag alone: clearing it brings a new first-run page, and the
    // content page is deleted once it has faded out.
    m_defaults->setBool(kCompleted, false);

    ASSERT_NE(window.onboardingView(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return fadeSettled() && content.isNull(); }, 3000));
    EXPECT_NE(window.onboardingView(), nullptr);
}

TEST_F(MainWindowTest, FadeUsesHalfASecondEaseInOut) {
    EXPECT_EQ(CrossFadeStack::kFadeMilliseconds, 500);
    const QEasingCurve curve = CrossFadeStack::fadeCurve();
    EXPECT_NEAR(curve.valueForProgress(0.5), 0.5, 1e-3);
    // A straight line would also pass through 0.5 in the middle, but it gives 0.1 and 0.9 at these
    // two points, so they are what tells an eased curve from a linear one.
    EXPECT_LT(curve.valueForProgress(0.1), 0.05) << "starts slowly";
    EXPECT_GT(curve.valueForProgress(0.9), 0.95) << "ends slowly";
}

TEST_F(MainWindowTest, AHiddenWindowSwitchesViewsWithoutAFade) {
    MainWindow& window = makeWindow();
    QPointer<OnboardingView> wizard = window.onboardingView();

    m_defaults->setBool(kCompleted, true);

    EXPECT_NE(window.contentView(), nullptr);
    EXPECT_FALSE(window.contentStack()->isFading());
    // There is no fade to wait for; the old page has only its queued deletion left, which this
    // delivers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wizard.isNull());
}

TEST_F(MainWindowTest, ContentFirstShownFiresOnceAcrossHidingAndShowing) {
    MainWindow& window = makeWindow();
    int fired = 0;
    // Connected before the window is shown, since the signal comes with the first showing and
    // would otherwise be missed.
    QObject::connect(&window, &MainWindow::contentFirstShown, [&] { ++fired; });
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 0) << "not before the window is shown";

    showWindow();
    EXPECT_EQ(fired, 1);

    window.hide();
    showWindow();
    window.close();
    window.showAndActivate();
    // Gives a second signal, were one queued by showing the window again, the chance to arrive
    // before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
}

TEST_F(MainWindowTest, ClosingOnlyHidesTheWindow) {
    MainWindow& window = makeWindow();
    showWindow();
    QPointer<MainWindow> alive(&window);
    QPointer<QWidget> view = window.contentStack()->currentView();

    window.close();
    // A window set to delete itself on closing would be destroyed here, and the pointer taken
    // above would be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(alive);
    EXPECT_FALSE(window.isVisible());
    window.showAndActivate();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.contentStack()->currentView(), view.data()) << "the same content comes back";
}

// The window has no menu bar: its commands are in a menu behind the button that ends the strip above the
// page, the tray's own actions among them, and that strip's rule continues the sidebar's header rule.
TEST_F(MainWindowTest, TheWindowsCommandsAreBehindTheTopStripsMenuButton) {
    MenuBarActions trayActions(m_env->view(), m_env->menuServices());
    struct Case {
        const char* name;
        MenuBarActions* actions;
        QStringList texts;
    };
    const Case cases[] = {
        {"with the tray's actions",
         &trayActions,
         {"About Quelvox", "Check for Updates...", "-", "Send Feedback", "Hide Taskbar Icon", "Launch at Login", "-",
          "Quit Quelvox"}},
        {"on its own", nullptr, {"About Quelvox", "Check for Updates...", "-", "Quit Quelvox"}},
    };
    m_defaults->setBool(kCompleted, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_window = std::make_unique<MainWindow>(m_env->view(), c.actions);
        showWindow();
        EXPECT_EQ(m_window->findChild<QMenuBar*>(), nullptr);

        ContentView* content = m_window->contentView();
        ASSERT_NE(content, nullptr);
        QToolButton* button = content->menuButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget(), content->topStrip());
        // Maps each lower edge into the window's coordinates, because the strip and the sidebar's
        // header have different parents and their own positions cannot be compared.
        const auto bottom = [&](const QWidget* widget) {
            return widget->mapTo(m_window.get(), QPoint(0, widget->height())).y();
        };
        EXPECT_EQ(bottom(content->topStrip()), bottom(content->sidebar()->headerLink())) << "the rules meet";

        QStringList texts;
        for (QAction* action : m_window->windowMenu()->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        // Stops the test on a mismatch, because the lookups below take the update command at index
        // 1 and About at index 0.
        ASSERT_EQ(texts, c.texts);
        QAction* check = m_window->windowMenu()->actions().at(1);
        if (c.actions != nullptr) {
            EXPECT_EQ(check, c.actions->checkForUpdates()) << "one update action for the tray and the window";
        }
        // This build has no update feed: it never checks, and a command that stays grey for good is not shown.
        EXPECT_FALSE(check->isVisible());
        EXPECT_FALSE(check->isEnabled());

        button->click();
        EXPECT_TRUE(waitUntil([&] { return m_window->windowMenu()->isVisible(); }));
        // An open popup menu grabs mouse and keyboard, so it is closed before the test goes on.
        m_window->windowMenu()->hide();

        bool quitKey = false;
        // Looks at the actions added to the window itself, not at those in its menu.
        for (QAction* action : m_window->actions()) {
            quitKey = quitKey || action->shortcut() == QKeySequence(QStringLiteral("Ctrl+Q"));
        }
        EXPECT_TRUE(quitKey) << "Ctrl+Q still quits from the window";

        m_window->windowMenu()->actions().at(0)->trigger();
        EXPECT_EQ(content->selectedView(), ViewType::settings) << "About opens the settings' About pane";
        EXPECT_EQ(content->settingsTab(), SettingsTab::about);
        // The pane need not exist as soon as the tab is selected, so it is waited for. It is found
        // by its class name, as its header is not included here.
        EXPECT_TRUE(waitUntil([&] {
            const QList<QWidget*> widgets = m_window->findChildren<QWidget*>();
            return std::any_of(widgets.begin(), widgets.end(), [](QWidget* w) { return w->inherits("AboutView"); });
        })) << "the pane itself, not a stand-in";
        // TearDown runs after this test's locals are gone. A window kept until then would outlive
        // trayActions, whose actions its menu holds.
        m_window.reset();
    }
}

TEST_F(MainWindowTest, DictionaryRequestWithATextOpensTheSheetForThatText) {
    MainWindow& window = makeWindow();
    // The space in front and the line break at the end would reveal trimming anywhere between the
    // notification and the sheet's field.
    const QString text = QStringLiteral(" Kubernetes\n");

    // The window has not been shown yet. Posting runs its handler before returning, so the item,
    // the sheet and the visible window can all be checked at once.
    NotificationCenter::defaultCenter().post(AppNotifications::makeShowDictionarySheet(text));

    ASSERT_TRUE(window.dictionaryItem().has_value());
    EXPECT_EQ(window.dictionaryItem()->word, text) << "the word is kept exactly as sent";
    EXPECT_FALSE(window.dictionaryItem()->id.isNull());
    AddToDictionarySheet* shown = window.dictionarySheet();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
    EXPECT_EQ(shown->parentWidget(), &window);
    EXPECT_EQ(shown->originalField()->text(), text);
    EXPECT_TRUE(window.isVisible()) << "a sheet needs its window on screen";
    QPointer<AddToDictionarySheet> sheet(shown);

    shown->cancelButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_FALSE(window.dictionaryItem().has_value()) << "dismissing clears the request";
    EXPECT_TRUE(sheet.isNull());
}

// Tray-only mode: a request from a shortcut brings the window up as the tray and the bus do, in the
// taskbar while it is open, so that the user can find it again behind other windows.
TEST_F(MainWindowTest, InTrayOnlyModeADictionaryRequestShowsTheWindowInTheTaskbar) {
    MenuBarManager manager(m_env->defaults(), m_env->clock());
    manager.setMenuBarOnly(true);
    ASSERT_EQ(ActivationPolicy::current(), ActivationPolicy::Policy::accessory);
    // A copy, so that the manager is set for this window only and not in the fixture's own
    // environment.
    ViewEnvironment environment = m_env->view();
    environment.menuBarManager = &manager;
    m_window = std::make_unique<MainWindow>(environment);
    WindowManager::shared().registerMainWindowIfNeeded(m_window.get());

    NotificationCenter::defaultCenter().post(AppNotifications::makeShowDictionarySheet(QStringLiteral("Kubernetes")));

    ASSERT_NE(m_window->dictionarySheet(), nullptr);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(ActivationPolicy::current(), ActivationPolicy::Policy::regular);
    m_window->dictionarySheet()->cancelButton()->click();
    m_window->hide();
    // The activation policy is read through a static call and so is shared by the whole process;
    // the mode is switched back to keep later tests from starting in tray-only mode.
    manager.setMenuBarOnly(false);
}

TEST_F(MainWindowTest, DictionaryRequestWithoutATextOpensNothing) {
    MainWindow& window = makeWindow();
    // Only an object that is itself a string counts. QVariant would turn 42 into "42" and a list
    // of one text into that text, so a handler that converted the object without checking its type
    // would open a sheet for both.
    const std::pair<const char*, Notification> requests[] = {
        {"no object", Notification{AppNotifications::showDictionarySheet, {}, {}}},
        {"a number", Notification{AppNotifications::showDictionarySheet, QVariant(42), {}}},
        {"a list of texts",
         Notification{AppNotifications::showDictionarySheet, QVariant(QStringList{QStringLiteral("word")}), {}}},
        {"the text in user information",
         Notification{AppNotifications::showDictionarySheet, {}, {{QStringLiteral("word"), QStringLiteral("w")}}}},
    };
    for (const auto& [name, request] : requests) {
        SCOPED_TRACE(name);
        NotificationCenter::defaultCenter().post(request);

        EXPECT_FALSE(window.dictionaryItem().has_value());
        EXPECT_EQ(window.dictionarySheet(), nullptr);
        // An unusable request does not bring up the hidden window either.
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(MainWindowTest, EachDictionaryRequestIsANewItemAndReplacesAnOpenSheet) {
    MainWindow& window = makeWindow();
    const QString word = QStringLiteral("kube");

    NotificationCenter::defaultCenter().post(AppNotifications::makeShowDictionarySheet(word));
    // Copied by value, because the next request replaces the window's item and the two are
    // compared afterwards.
    const DictionarySheetItem first = window.dictionaryItem().value();
    QPointer<AddToDictionarySheet> firstSheet = window.dictionarySheet();
    // The same word again: the items differ only in their id, so a window that compared words
    // would wrongly treat this as the request it already has.
    NotificationCenter::defaultCenter().post(AppNotifications::makeShowDictionarySheet(word));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(window.dictionaryItem().has_value()) << "closing the older sheet must not clear the newer request";
    const DictionarySheetItem second = window.dictionaryItem().value();
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(second.word, word);
    EXPECT_TRUE(firstSheet.isNull());
    AddToDictionarySheet* sheet = window.dictionarySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());

    // The sheet writes into the window's store.
    sheet->replacementField()->setText(QStringLiteral("Kubernetes"));
    sheet->addButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_FALSE(window.dictionaryItem().has_value());
    EXPECT_EQ(window.dictionarySheet(), nullptr);
    const auto count = m_env->context().count<WordReplacement>();
    // The count can fail, so the result is checked before its value is read.
    ASSERT_TRUE(count);
    EXPECT_EQ(count.value(), 1);
}

TEST_F(MainWindowTest, RequestsStopReachingAWindowThatIsGone) {
    makeWindow();
    m_window.reset();

    NotificationCenter::defaultCenter().post(AppNotifications::makeShowDictionarySheet(QStringLiteral("word")));

    // A sheet is a window of its own even when it has a parent, so one opened by a leftover
    // observer would be listed here.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<AddToDictionarySheet*>(widget), nullptr);
    }
}

TEST_F(MainWindowTest, TheFirstWindowBecomesTheMainWindowUntilItIsGone) {
    // Creating the window is enough to register it; it is neither shown nor registered by the
    // test. The manager is shared between tests, so this also relies on earlier windows having
    // been destroyed.
    MainWindow& window = makeWindow();
    EXPECT_EQ(WindowManager::shared().mainWindow(), &window);

    m_window.reset();

    EXPECT_EQ(WindowManager::shared().mainWindow(), nullptr);
}

}  // namespace
