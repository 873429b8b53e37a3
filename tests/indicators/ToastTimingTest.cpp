#include "app/StandardDictationPeers.h"
#include "indicators/AppToast.h"
#include "indicators/CorrectionToast.h"
#include "indicators/CorrectionToastView.h"
#include "indicators/PanelWindow.h"
#include "platform/base/UserDefaults.h"
#include "support/FakeClock.h"
#include "ui/UiTestHelpers.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both toasts on a fake clock and private settings; every test ends with nothing on screen.
class ToastTimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppToast::useClock(&m_clock);
        AppToast::useDefaults(&m_defaults);
        CorrectionToast::useClock(&m_clock);
        CorrectionToast::useDefaults(&m_defaults);
    }
    void TearDown() override {
        AppToast::dismiss();
        CorrectionToast::dismiss();
        AppToast::useClock(nullptr);
        AppToast::useDefaults(nullptr);
        CorrectionToast::useClock(nullptr);
        CorrectionToast::useDefaults(nullptr);
        runEventLoop(300);  // let the fades finish and the panels go
    }
    void advance(double seconds) {
        m_clock.advanceSeconds(seconds);
        FakeClock::flushQueuedWork();
    }

    // A left click on one of the question's buttons, as the window system delivers it.
    static void click(QWidget* view, const QRectF& button) {
        const QPointF at = button.center();
        const QPointF global = view->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
        QCoreApplication::sendEvent(view, &release);
    }

    struct Answers {
        int accepted = 0;
        int declined = 0;
    };
    void ask(const QString& question, Answers& answers) {
        CorrectionToast::showApproval(
            question, [&answers] { ++answers.accepted; }, [&answers] { ++answers.declined; });
    }

    FakeClock m_clock;
    QTemporaryDir m_dir;
    UserDefaults m_defaults{m_dir.filePath(QStringLiteral("defaults.json"))};
};

TEST_F(ToastTimingTest, ASecondToastKeepsItsOwnFullDuration) {
    AppToast::show(QStringLiteral("first"), NotificationType::info, 5);
    QPointer<PanelWindow> first = AppToast::panel();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first.data()->isVisible());
    EXPECT_EQ(first.data()->role(), PanelWindow::Role::toast);

    advance(3);
    AppToast::show(QStringLiteral("second"), NotificationType::warning, 5);
    QPointer<PanelWindow> second = AppToast::panel();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "one toast on screen: the newer one";
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); })) << "the first fades out and goes";

    advance(2.5);  // past the first toast's five seconds
    EXPECT_EQ(AppToast::panel(), second) << "the first timer never closes the second toast";
    advance(2.5);
    EXPECT_EQ(AppToast::panel(), nullptr) << "the second closes after its own five seconds";
    EXPECT_TRUE(waitUntil([&] { return second.isNull(); }));
}

TEST_F(ToastTimingTest, ADurationOfZeroClosesRightAfterShowingAndDismissIsSafe) {
    AppToast::dismiss();  // none shown: nothing happens
    AppToast::show(QStringLiteral("gone at once"), NotificationType::error, 0);
    EXPECT_NE(AppToast::panel(), nullptr) << "shown first";
    advance(0);
    EXPECT_EQ(AppToast::panel(), nullptr);

    AppToast::show(QStringLiteral("dismissed"), NotificationType::success, 8);
    AppToast::dismiss();
    EXPECT_EQ(AppToast::panel(), nullptr);
    EXPECT_EQ(m_clock.pendingCount(), 0U) << "its timer went with it";
}

TEST_F(ToastTimingTest, ANewQuestionDeclinesTheOpenOneAndGetsAFreshThirtySeconds) {
    Answers first;
    Answers second;
    ask(QStringLiteral("Add “teh” → “the”?"), first);
    ASSERT_NE(CorrectionToast::panel(), nullptr);
    EXPECT_EQ(CorrectionToast::panel()->role(), PanelWindow::Role::question);

    advance(20);
    ask(QStringLiteral("Add 2 corrections?"), second);
    EXPECT_EQ(first.declined, 1);
    EXPECT_EQ(first.accepted, 0);
    advance(20);  // past the first question's thirty seconds
    EXPECT_NE(CorrectionToast::panel(), nullptr) << "the old time-out never declines the newer question";
    EXPECT_EQ(second.declined, 0);
    advance(10);
    EXPECT_EQ(second.declined, 1) << "thirty seconds without an answer";
    EXPECT_EQ(CorrectionToast::panel(), nullptr);
    advance(60);
    EXPECT_EQ(second.declined, 1) << "declined once only";
    EXPECT_EQ(first.declined, 1);
}

TEST_F(ToastTimingTest, YesAcceptsOnceAndNoDeclines) {
    Answers yes;
    ask(QStringLiteral("Add it?"), yes);
    ASSERT_NE(CorrectionToast::view(), nullptr);
    click(CorrectionToast::view(), CorrectionToast::view()->yesRect());
    EXPECT_EQ(yes.accepted, 1);
    EXPECT_EQ(yes.declined, 0);
    EXPECT_EQ(CorrectionToast::panel(), nullptr);
    CorrectionToast::dismiss();
    advance(60);
    EXPECT_EQ(yes.declined, 0) << "after Yes nothing declines it";

    Answers no;
    ask(QStringLiteral("Add it?"), no);
    click(CorrectionToast::view(), CorrectionToast::view()->noRect());
    EXPECT_EQ(no.declined, 1);
    EXPECT_EQ(no.accepted, 0);
}

TEST_F(ToastTimingTest, ADictationStartDeclinesTheOpenQuestion) {
    Answers answers;
    ask(QStringLiteral("Add it?"), answers);
    StandardDictationPeers peers({});
    peers.dismissCorrectionToast();  // what the controller calls when a recording starts
    EXPECT_EQ(answers.declined, 1);
    EXPECT_EQ(CorrectionToast::panel(), nullptr);
}

TEST_F(ToastTimingTest, ACallbackThatAsksAgainKeepsItsNewQuestionOnScreen) {
    Answers again;
    CorrectionToast::showApproval(
        QStringLiteral("first"), [] {}, [this, &again] { ask(QStringLiteral("follow-up"), again); });
    CorrectionToast::dismiss();
    ASSERT_NE(CorrectionToast::panel(), nullptr) << "the follow-up question is not faded out with the first";
    EXPECT_TRUE(CorrectionToast::panel()->isVisible());
    EXPECT_EQ(again.declined, 0);
    // Declined here, while its answers can still be counted.
    CorrectionToast::dismiss();
    EXPECT_EQ(again.declined, 1);
}

}  // namespace
