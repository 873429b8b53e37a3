/*
 * Drives the main window through its sidebar, its own methods and posted notifications, then
 * checks which page, settings tab and feedback form it ends up with. The keyword lookup is tested
 * first without a window, while the other tests get a new test environment with a shown window
 * inside it. Notifications travel through the process-wide default center, so a request can reach
 * the window without the test calling it. Page changes start a fade and the leaving page is
 * deleted later, so tests that look at a page's contents end the fade first. The last two tests
 * look at painting during fades and at the layout of the History page at the smallest window
 * width.
 */
#include "core/AppNotifications.h"
#include "core/Transcription.h"
#include "platform/base/NotificationCenter.h"
#include "platform/store/ModelContext.h"
#include "recognition/PredefinedModels.h"
#include "support/Fixtures.h"
#include "ui/TestViewEnvironment.h"
#include "ui/UiTestHelpers.h"
#include "ui/common/SegmentedPicker.h"
#include "ui/history/TranscriptionDetailView.h"
#include "ui/history/TranscriptionHistoryView.h"
#include "ui/main/ContentView.h"
#include "ui/main/CrossFadeStack.h"
#include "ui/main/Sidebar.h"
#include "ui/main/SidebarRow.h"
#include "ui/settings/SettingsTabHost.h"
#include "ui/settings/SettingsView.h"
#include "updates/FeedbackPopover.h"
#include "updates/FeedbackService.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Navigation = ContentView::Navigation;

// A pure lookup from a text and a current state to a new state, so no window is needed. Matching
// is by substring and ignores case: "setting" and "Settings" give the same result, and "keyword in
// a password field" reaches the dictionary through the "word" it contains.
TEST(ContentViewNavigation, TheFirstKeywordInTheTextDecides) {
    // Starting on the Recording tab shows which rows leave the tab alone.
    const Navigation start{ViewType::metrics, SettingsTab::recording};
    struct Case {
        const char* destination;
        ViewType view;
        SettingsTab tab;
    };
    // Rows that expect the Recording tab are those whose keyword chooses only a page. The plain
    // settings keywords do set a tab: "Settings" moves from Recording to Sound and Mic instead of
    // keeping the current one.
    const Case cases[] = {
        {"History", ViewType::history, SettingsTab::recording},
        {"history", ViewType::history, SettingsTab::recording},
        {"AI Models", ViewType::models, SettingsTab::recording},
        {"models", ViewType::models, SettingsTab::recording},
        {"MODELS", ViewType::models, SettingsTab::recording},
        {"Settings", ViewType::settings, SettingsTab::soundAndMic},
        {"setting", ViewType::settings, SettingsTab::soundAndMic},
        {"Dictionary", ViewType::dictionary, SettingsTab::recording},
        {"words", ViewType::dictionary, SettingsTab::recording},
        {"audio", ViewType::settings, SettingsTab::soundAndMic},
        {"Input devices", ViewType::settings, SettingsTab::soundAndMic},
        {"permissions", ViewType::settings, SettingsTab::permissions},
        {"Dashboard", ViewType::metrics, SettingsTab::recording},
        {"metrics", ViewType::metrics, SettingsTab::recording},
        {"About", ViewType::settings, SettingsTab::about},
        // Earlier rows win wherever the keywords stand in the text.
        {"model history", ViewType::history, SettingsTab::recording},
        {"history of models", ViewType::history, SettingsTab::recording},
        {"dictionary settings", ViewType::settings, SettingsTab::soundAndMic},
        {"about settings", ViewType::settings, SettingsTab::soundAndMic},
        {"keyword in a password field", ViewType::dictionary, SettingsTab::recording},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        const Navigation next = ContentView::navigateTo(QString::fromUtf8(c.destination), start);
        EXPECT_EQ(next.selectedView, c.view);
        EXPECT_EQ(next.settingsTab, c.tab);
    }
    // A text without a keyword must return the whole state unchanged, both view and tab. The space
    // in "hist ory" breaks the substring, so it counts as no keyword, and so does the empty text.
    for (const char* nowhere : {"", "somewhere else", "hist ory"}) {
        SCOPED_TRACE(nowhere);
        EXPECT_EQ(ContentView::navigateTo(QString::fromUtf8(nowhere), start), start);
    }
}

// Gives each test its own environment and a visible window. Visibility matters because several
// tests ask isVisible(), which is false for any child of a hidden window.
class ContentViewTest : public ::testing::Test {
protected:
    // Events are processed once after show() so that the showing and first layout are dealt with
    // before a test clicks or measures.
    void SetUp() override {
        m_view = std::make_unique<ContentView>(m_env.view());
        m_view->show();
        QCoreApplication::processEvents();
    }
    // The window goes first, while the environment it was built from still exists. Deferred
    // deletions are then delivered by hand, as no event loop runs between tests to do it, and
    // widgets left waiting would outlive the environment.
    void TearDown() override {
        m_view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Brings a page change to its end without waiting for the animation. Deferred deletions must
    // be sent explicitly, since processEvents() does not deliver them when called from outside a
    // running event loop. Call it after a navigation and before taking a pointer to the current
    // page's contents.
    void settle() {
        m_view->detail()->finishFade();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declared before the window so that it is destroyed after it, even if TearDown's reset were
    // not there.
    TestViewEnvironment m_env;
    std::unique_ptr<ContentView> m_view;
};

// The window already holds a settings tab while the dashboard is showing, and the first visit to
// Settings opens on it. Resizing to 600 by 400 is below the minimum, so Qt must hold the window at
// 950 by 730 or more.
TEST_F(ContentViewTest, OpensOnTheDashboardAtTheMinimumSize) {
    EXPECT_EQ(m_view->selectedView(), ViewType::metrics);
    EXPECT_EQ(m_view->settingsTab(), SettingsTab::soundAndMic);
    EXPECT_FALSE(m_view->showFeedback());
    EXPECT_TRUE(m_view->sidebar()->row(ViewType::metrics)->isChecked());
    EXPECT_EQ(m_view->minimumSize(), QSize(950, 730));
    m_view->resize(600, 400);
    EXPECT_GE(m_view->width(), 950);
    EXPECT_GE(m_view->height(), 730);
}

TEST_F(ContentViewTest, EachPageIsBuiltAnewAndFadesInOverAFifteenthOfASecond) {
    EXPECT_EQ(m_view->detail()->fadeMilliseconds(), 150);
    // A QPointer turns null when its widget is deleted, which is how the test sees the old page go
    // without touching freed memory.
    QPointer<QWidget> dashboard = m_view->currentPage();
    m_view->sidebar()->row(ViewType::history)->click();
    EXPECT_EQ(m_view->selectedView(), ViewType::history);
    EXPECT_TRUE(m_view->sidebar()->row(ViewType::history)->isChecked());
    EXPECT_FALSE(m_view->sidebar()->row(ViewType::metrics)->isChecked());
    EXPECT_TRUE(m_view->detail()->isFading());
    // The wait runs the event loop, which both the fade and the deferred deletion need. Its limit
    // of 2000 ms leaves ample room beyond the 150 ms fade.
    ASSERT_TRUE(waitUntil([&] { return dashboard.isNull(); }, 2000)) << "the leaving page is deleted after the fade";

    m_view->sidebar()->row(ViewType::metrics)->click();
    settle();
    EXPECT_NE(m_view->currentPage(), nullptr);
    EXPECT_NE(m_view->currentPage(), dashboard.data());
}

// The steps share one window and run in order. The last two carry nothing that names a page, so
// the history they expect is simply what the third step left behind.
TEST_F(ContentViewTest, NavigationRequestsArriveByNotification) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    struct Step {
        Notification notification;
        ViewType view;
    };
    // The two places name different pages on purpose: with the same text in both, the step could
    // not tell which one was read.
    Notification bothPlaces = AppNotifications::makeNavigateToDestination(QStringLiteral("history"));
    bothPlaces.object = QStringLiteral("models");
    const Step steps[] = {
        {AppNotifications::makeNavigateToDestination(QStringLiteral("AI Models")), ViewType::models},
        {AppNotifications::makeNavigateToDestinationObject(QStringLiteral("Dictionary")), ViewType::dictionary},
        {bothPlaces, ViewType::history},  // the user information wins over the object
        {Notification{AppNotifications::navigateToDestination, QVariant(42), {}}, ViewType::history},  // no text
        {Notification{AppNotifications::navigateToDestination, {}, {}}, ViewType::history},
    };
    for (const Step& step : steps) {
        // The view is checked straight after the post with no event processing between, so the
        // request has to be handled before post() returns.
        center.post(step.notification);
        EXPECT_EQ(m_view->selectedView(), step.view);
    }
}

TEST_F(ContentViewTest, ARequestedSettingsTabShowsAtOnceWhileSettingsIsOpen) {
    m_view->navigateTo(QStringLiteral("Settings"));
    settle();
    auto* settings = dynamic_cast<SettingsTabHost*>(m_view->currentPage());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->selectedTab(), SettingsTab::soundAndMic);

    NotificationCenter::defaultCenter().post(
        AppNotifications::makeNavigateToDestination(QStringLiteral("permissions")));
    // Comparing pointers shows that the open page was kept. A page built anew could show the right
    // tab too, but would fade in again and lose what the user had in it.
    EXPECT_EQ(dynamic_cast<SettingsTabHost*>(m_view->currentPage()), settings)
        << "the page stays; only its tab changes";
    EXPECT_EQ(settings->selectedTab(), SettingsTab::permissions);
    EXPECT_EQ(m_view->settingsTab(), SettingsTab::permissions);

    // A tab picked inside the page is the window's from then on: coming back to Settings opens it.
    auto* page = dynamic_cast<SettingsView*>(m_view->currentPage());
    ASSERT_NE(page, nullptr);
    // Changing the picker's index stands for the user's click on a tab. The window is told through
    // the page, as the next check reads the tab from the window itself.
    page->tabPicker()->setCurrentIndex(2);
    EXPECT_EQ(m_view->settingsTab(), SettingsTab::advanced);
    m_view->setSelectedView(ViewType::history);
    // The sidebar row selects only the page and keeps the remembered tab, here Advanced. Asking
    // for "Settings" by text would instead put the tab back to Sound and Mic.
    m_view->sidebar()->row(ViewType::settings)->click();
    settle();
    auto* reopened = dynamic_cast<SettingsTabHost*>(m_view->currentPage());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->selectedTab(), SettingsTab::advanced);

    // From another page, a tab request opens the settings page on that tab.
    m_view->setSelectedView(ViewType::metrics);
    m_view->navigateTo(QStringLiteral("about"));
    settle();
    auto* about = dynamic_cast<SettingsTabHost*>(m_view->currentPage());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->selectedTab(), SettingsTab::about);
}

// The tray's "Settings" (and every other request) after the user went to another tab inside the page:
// the page shows the tab asked for, also when it is the tab the page was opened on.
TEST_F(ContentViewTest, ATabRequestIsHonouredAfterTheUserPickedAnotherTabInThePage) {
    struct Case {
        const char* picked;  // in the page's own picker
        const char* request;
        SettingsTab shown;
    };
    // The first two rows ask for the very tab the page was opened on. A page that compared the
    // request with its opening tab rather than its current one would see no change and stay on
    // Advanced or Recording.
    const Case cases[] = {
        {"Advanced", "Settings", SettingsTab::soundAndMic},
        {"Recording", "audio", SettingsTab::soundAndMic},
        {"About", "permissions", SettingsTab::permissions},
        {"Permissions", "about", SettingsTab::about},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // Puts every round at the same start, whatever tab the previous one ended on: the settings
        // page open on Sound and Mic.
        m_view->navigateTo(QStringLiteral("Settings"));
        settle();
        auto* page = dynamic_cast<SettingsView*>(m_view->currentPage());
        ASSERT_NE(page, nullptr);
        const auto picked = SettingsTabs::fromRawValue(QString::fromLatin1(c.picked));
        ASSERT_TRUE(picked);
        // The picker's segments follow the order of allCases(), so a tab's position in that list
        // is its index in the picker. The assertion after it confirms that the pick took effect
        // before the request is made.
        page->tabPicker()->setCurrentIndex(static_cast<int>(SettingsTabs::allCases().indexOf(*picked)));
        ASSERT_EQ(page->selectedTab(), *picked);

        NotificationCenter::defaultCenter().post(
            AppNotifications::makeNavigateToDestination(QString::fromLatin1(c.request)));
        EXPECT_EQ(m_view->currentPage(), page) << "the page stays; only its tab changes";
        EXPECT_EQ(page->selectedTab(), c.shown);
        EXPECT_EQ(m_view->settingsTab(), c.shown);
        // Leaving Settings makes the next round build a new page, so each case starts with one
        // whose picker has not been used.
        m_view->setSelectedView(ViewType::metrics);
        settle();
    }
}

TEST_F(ContentViewTest, TheDefaultModelDownloadsOnlyWhenNoModelIsOnDisk) {
    const std::optional<LocalModel> model = ContentView::defaultModelToDownload();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name, PredefinedModels::defaultModelName());

    // The dashboard's banner: the models page, then the download.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The page request goes first and the download request second. The download must leave the
    // models page selected, where its progress belongs.
    center.post(AppNotifications::makeNavigateToDestination(QStringLiteral("models")));
    center.post(AppNotifications::downloadDefaultModel);
    EXPECT_EQ(m_view->selectedView(), ViewType::models);
    // The environment's state keeps the names of requested downloads in a list, so the test can
    // count requests. Comparing the whole list also shows that the request was passed on exactly
    // once.
    EXPECT_EQ(m_env.state().downloads, QStringList{model->name});

    // With a model file on disk, nothing more is fetched.
    ASSERT_TRUE(QDir().mkpath(m_env.state().modelsDirectory()));
    QFile file(QDir(m_env.state().modelsDirectory()).filePath(QStringLiteral("ggml-tiny.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("model");
    file.close();
    // Writing the file alone changes nothing in the state's list of models; it has to be loaded
    // again. The assertion below makes sure the file was counted, or the last check would be
    // testing the wrong situation.
    m_env.state().loadAvailableModels();
    ASSERT_FALSE(m_env.state().availableModels().isEmpty());
    center.post(AppNotifications::downloadDefaultModel);
    EXPECT_EQ(m_env.state().downloads.size(), 1);
}

TEST_F(ContentViewTest, WithoutAFeedbackAddressNoFormIsOffered) {
    // The build's address is empty by default: every send would fail.
    EXPECT_FALSE(m_view->sidebar()->feedbackButton()->isVisible());
    // The request can arrive even though the button is hidden, so the window has to refuse it by
    // itself and create no form.
    NotificationCenter::defaultCenter().post(AppNotifications::showFeedbackPopover);
    EXPECT_FALSE(m_view->showFeedback());
    EXPECT_EQ(m_view->sidebar()->feedbackPopover(), nullptr);
    // An address that is no feedback service's is none either.
    m_env.defaults().setString(FeedbackService::kEndpointKey, QStringLiteral("http://feedback.example/submit"));
    // The button follows the stored address as it changes, with no restart or page change. Plain
    // http does not count as an address, while the same one with https brings the button out.
    EXPECT_FALSE(m_view->sidebar()->feedbackButton()->isVisible());
    m_env.defaults().setString(FeedbackService::kEndpointKey, QStringLiteral("https://feedback.example/submit"));
    EXPECT_TRUE(m_view->sidebar()->feedbackButton()->isVisible());
}

TEST_F(ContentViewTest, TheFeedbackFormOpensOnRequestAndTheButtonToggles) {
    m_env.defaults().setString(FeedbackService::kEndpointKey, QStringLiteral("https://feedback.example/submit"));
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(AppNotifications::showFeedbackPopover);
    EXPECT_TRUE(m_view->showFeedback());
    // Tracks this particular form, so the test can later tell whether it was kept or deleted.
    QPointer<FeedbackPopover> form = m_view->sidebar()->feedbackPopover();
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    // A second request keeps the same form open.
    center.post(AppNotifications::showFeedbackPopover);
    EXPECT_EQ(m_view->sidebar()->feedbackPopover(), form.data());
    EXPECT_TRUE(form->isVisible());

    // It survives page changes.
    m_view->setSelectedView(ViewType::dictionary);
    EXPECT_TRUE(m_view->showFeedback());

    m_view->sidebar()->feedbackButton()->click();
    EXPECT_FALSE(m_view->showFeedback());
    // Closing shows at once in showFeedback(), but the form object may be deleted only later,
    // hence the wait.
    EXPECT_TRUE(waitUntil([&] { return form.isNull(); }, 2000));

    m_view->sidebar()->feedbackButton()->click();
    EXPECT_TRUE(m_view->showFeedback());
    // The form closing itself (Cancel) tells the window.
    ASSERT_NE(m_view->sidebar()->feedbackPopover(), nullptr);
    // Emits the form's own signal as its Cancel would. The window's flag has to follow, or the
    // next click on the button would try to close a form that is already gone.
    Q_EMIT m_view->sidebar()->feedbackPopover()->closeRequested();
    EXPECT_TRUE(waitUntil([&] { return !m_view->showFeedback(); }, 2000));
}

// A Qt message handler is a plain function pointer and cannot capture anything, so the collected
// messages live in a global.
QStringList g_paintWarnings;
// Keeps only warnings that mention painting in any letter case, such as those QPainter prints when
// a second painter begins on a device already in use. Other messages are dropped while this
// handler is installed.
void recordPaintWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.contains(QStringLiteral("paint"), Qt::CaseInsensitive)) {
        g_paintWarnings.append(message);
    }
}

// Every page fades in through an effect on the whole page, drawn frame by frame as on screen, without a
// painter fighting another over the page's picture; and so do the pages drawn at rest.
TEST_F(ContentViewTest, PagesFadeInWithoutTwoPaintersAtOnce) {
    // History with an entry to list and show.
    m_env.context().insert(std::make_unique<Transcription>(QStringLiteral("Call the garage about the winter tyres."),
                                                           3.2, QString(), TranscriptionStatus::complete,
                                                           m_env.clock()));
    ASSERT_TRUE(m_env.context().save());
    m_view->resize(1100, 800);
    // The list outlives a test run within the same process, so it is emptied before collecting
    // starts.
    g_paintWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordPaintWarning);
    // Each view differs from the one before it, beginning from the dashboard, so every click
    // starts a real fade. History and models come twice, so that pages are also built again after
    // having been left.
    for (const ViewType view : {ViewType::history, ViewType::models, ViewType::dictionary, ViewType::settings,
                                ViewType::metrics, ViewType::models, ViewType::history}) {
        m_view->sidebar()->row(view)->click();
        // repaint() draws immediately, whereas update() could merge several frames into one. The
        // short wait runs the event loop so that the animation moves on; without it the loop would
        // never end.
        while (m_view->detail()->isFading()) {
            m_view->repaint();  // through the window's own painting, as on screen
            QTest::qWait(10);
        }
        m_view->repaint();
        settle();
    }
    // The previous handler is put back before the result is checked. No ASSERT may stand between
    // installing and restoring, since its early return would leave this handler active for later
    // tests.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_paintWarnings.isEmpty()) << g_paintWarnings.join(u'|').toStdString();
}

// The History page's detail beside the list, with the window at its smallest and the user dragging both
// dividers as far right as they go: the detail's content fits its pane, nothing runs past its right
// edge, and each divider stays against the column it limits.
TEST_F(ContentViewTest, TheHistoryDetailFitsItsPaneWhereverTheDividersAre) {
    ASSERT_FIXTURE(recording, "speech/jfk.wav");
    // The context takes ownership of the entry and returns a pointer to it, through which the
    // model name and processing time are added before saving. Both feed the metric cards, four of
    // which are needed to fill the grid's two rows.
    auto* entry = m_env.context().insert(std::make_unique<Transcription>(
        QStringLiteral("Hi Priya, thanks for sending the draft over so quickly. I read it on the train this morning "
                       "and I think the second section needs a clearer opening, but the numbers look right to me."),
        14.6, QUrl::fromLocalFile(recording).toString(), TranscriptionStatus::complete, m_env.clock()));
    entry->setTranscriptionModelName(QStringLiteral("Whisper Large v3 Turbo"));
    entry->setTranscriptionDuration(1.42);
    ASSERT_TRUE(m_env.context().save());

    m_view->setSelectedView(ViewType::history);
    settle();
    auto* page = qobject_cast<TranscriptionHistoryView*>(m_view->currentPage());
    ASSERT_NE(page, nullptr);
    page->setSelectedIds(QSet<QUuid>{entry->id()});
    TranscriptionDetailView* detail = page->detailView();
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->metricCards().size(), 4) << "both rows of the metric grid";
    ASSERT_NE(detail->audioPlayer(), nullptr);

    // QSplitter is the parent of the widgets it holds, so the sidebar's parent is the splitter
    // between sidebar and page. The inner one, between list and detail, is found inside the page.
    auto* outer = qobject_cast<QSplitter*>(m_view->sidebar()->parentWidget());
    auto* inner = page->findChild<QSplitter*>();
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    // Handle 1 lies between the first and second widget; handle 0 is never shown. The move event
    // is built by hand to state that the left button is held, as a splitter handle ignores moves
    // without it.
    const auto drag = [](QSplitter* splitter, int distance) {
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, start + QPoint(distance, 0),
                         handle->mapToGlobal(start + QPoint(distance, 0)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(distance, 0));
    };
    const auto box = [](const QWidget* widget, const QWidget* within) {
        return QRect(widget->mapTo(within, QPoint()), widget->size());
    };

    // The cases build on each other: the last drags back from where the second ended. A distance
    // of 2000 is more than twice the window's width, so each divider stops at its limit and not at
    // the pointer.
    const struct {
        const char* name;
        int distance;  // how far both dividers are dragged
    } cases[] = {{"as the window opens", 0}, {"both dividers at the far right", 2000}, {"back to the left", -2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.distance != 0) {
            drag(outer, c.distance);
            drag(inner, c.distance);
        }
        // The window must not have grown to make room for the columns, or the checks below would
        // pass at a width that is not the tight one.
        ASSERT_EQ(m_view->width(), ContentView::kMinimumWidth);
        for (QSplitter* splitter : {outer, inner}) {
            // The column ends where its divider is: no empty strip between them.
            QWidget* column = splitter->widget(0);
            // QRect::right() is the last pixel inside, so one is added to reach the edge: a column
            // at 0 that is 240 wide has right() 239, and its divider's centre must be at 240. The
            // centre is used because a thin handle's grab area can overlap its neighbours.
            EXPECT_EQ(column->geometry().right() + 1, splitter->handle(1)->geometry().center().x())
                << column->metaObject()->className();
            EXPECT_GE(column->width(), column->minimumWidth());
            EXPECT_LE(column->width(), column->maximumWidth());
        }
        if (c.distance > 0) {
            EXPECT_EQ(outer->widget(0)->width(), outer->widget(0)->maximumWidth());
            EXPECT_EQ(inner->widget(0)->width(), inner->widget(0)->maximumWidth());
        }
        // Every part of the detail a user sees lies across the detail's pane, the scroll area's content
        // taking the pane's width (and scrolling down where it is taller).
        QStringList outside;
        // Layouts may settle only after further events, so the check is repeated for up to two
        // seconds. The list is emptied on every attempt, so a failure names just the parts still
        // outside at the end.
        const bool inside = waitUntil(
            [&] {
                outside.clear();
                for (QWidget* part : detail->findChildren<QWidget*>()) {
                    const QRect place = box(part, detail);
                    // Only left and right are compared, since content below the pane can be
                    // scrolled to. As right() is inclusive, a pane 400 wide allows parts to reach
                    // 399. Parts hidden within the detail are left out because they may have no
                    // proper layout.
                    if (part->isVisibleTo(detail) && (place.left() < 0 || place.right() >= detail->width())) {
                        outside << QStringLiteral("%1 at %2..%3")
                                       .arg(QString::fromLatin1(part->metaObject()->className()))
                                       .arg(place.left())
                                       .arg(place.right());
                    }
                }
                return outside.isEmpty();
            },
            2000);
        EXPECT_TRUE(inside) << "pane " << detail->width()
                            << " wide; outside it: " << outside.join(QStringLiteral(", ")).toStdString();
    }
}

}  // namespace
