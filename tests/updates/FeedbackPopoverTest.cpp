#include "core/NotificationManager.h"
#include "support/FakeClock.h"
#include "support/RecordingToasts.h"
#include "ui/common/ActivityIndicator.h"
#include "ui/common/Appearance.h"
#include "ui/common/TextLabel.h"
#include "updates/FeedbackMessageEditor.h"
#include "updates/FeedbackPopover.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

// The feedback form as a user fills it in: when Send can be pressed, what a send in progress shows,
// what a refused send leaves and says, and what an accepted one shows and for how long; and the form's
// look in the dark appearance.

namespace {

bool shows(const FeedbackPopover& form, const QString& text) {
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisible()) {
            return true;
        }
    }
    return false;
}

// A send that waits until the test lets it answer.
struct HeldSend {
    std::optional<bool> answer;
    std::optional<std::pair<QString, QString>> sent;

    FeedbackPopover::Submitter submitter() {
        return [this](QString email, QString message) -> QCoro::Task<bool> {
            sent = {email, message};
            while (!answer) {
                co_await m_clock->sleep(std::chrono::milliseconds(10));
            }
            co_return *answer;
        };
    }
    FakeClock* m_clock = nullptr;
};

class FeedbackPopoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ToastPresenter::install(m_toasts);
        m_held.m_clock = &m_clock;
        FeedbackPopover::installSubmitter(m_held.submitter());
        m_form.emplace(nullptr, m_clock);
        m_form->show();
    }
    void TearDown() override {
        m_form.reset();
        FeedbackPopover::installSubmitter({});
        ToastPresenter::install(ToastPresenter::none());
    }

    void answer(bool accepted) {
        m_held.answer = accepted;
        m_clock.advance(std::chrono::milliseconds(10));
    }

    FakeClock m_clock;
    RecordingToasts m_toasts;
    HeldSend m_held;
    std::optional<FeedbackPopover> m_form;
};

TEST_F(FeedbackPopoverTest, SendNeedsAMessageThatIsMoreThanSpace) {
    const struct {
        const char* message;
        bool sendable;
        bool placeholder;
    } cases[] = {
        {"", false, true},         {" ", false, false},
        {"  \n\t ", false, false}, {"The history search misses accented words.", true, false},
        {" x ", true, false},
    };
    for (const auto& c : cases) {
        m_form->messageEditor()->setPlainText(QString::fromUtf8(c.message));
        EXPECT_EQ(m_form->sendButton()->isEnabled(), c.sendable) << '"' << c.message << '"';
        EXPECT_EQ(m_form->messageEditor()->placeholder()->isVisible(), c.placeholder) << '"' << c.message << '"';
    }
}

TEST_F(FeedbackPopoverTest, WhileSendingTheButtonSpinsAndCancelStillCloses) {
    int closing = 0;
    QObject::connect(&*m_form, &FeedbackPopover::closeRequested, [&] { ++closing; });
    m_form->emailField()->setText(QStringLiteral("  me@example.org "));
    m_form->messageEditor()->setPlainText(QStringLiteral("\n Please add a shortcut for retry.\nThanks! \n"));
    m_form->sendButton()->click();

    ASSERT_TRUE(m_held.sent.has_value());
    EXPECT_EQ(m_held.sent->first, QStringLiteral("me@example.org"));
    EXPECT_EQ(m_held.sent->second, QStringLiteral("Please add a shortcut for retry.\nThanks!"));
    EXPECT_TRUE(m_form->isSubmitting());
    EXPECT_FALSE(m_form->sendButton()->isEnabled());
    EXPECT_TRUE(m_form->sendButton()->findChild<ActivityIndicator*>()->isVisible());
    m_form->sendButton()->click();
    EXPECT_TRUE(m_form->cancelButton()->isEnabled());
    m_form->cancelButton()->click();
    EXPECT_EQ(closing, 1);
}

TEST_F(FeedbackPopoverTest, ARefusedSendKeepsWhatWasWrittenAndSaysSo) {
    const QString message = QStringLiteral("Dark mode toasts are hard to read.");
    m_form->emailField()->setText(QStringLiteral("me@example.org"));
    m_form->messageEditor()->setPlainText(message);
    EXPECT_FALSE(m_form->failureLabel()->isVisible());
    m_form->sendButton()->click();
    answer(false);

    EXPECT_FALSE(m_form->isSubmitted());
    EXPECT_FALSE(m_form->isSubmitting());
    EXPECT_EQ(m_form->messageEditor()->toPlainText(), message);
    EXPECT_EQ(m_form->emailField()->text(), QStringLiteral("me@example.org"));
    EXPECT_TRUE(m_form->sendButton()->isEnabled());
    EXPECT_EQ(m_form->sendButton()->text(), QStringLiteral("Send"));
    EXPECT_FALSE(shows(*m_form, QStringLiteral("Thanks for your feedback!")));
    // Said in the form, which stays: no window of its own comes up over it.
    EXPECT_TRUE(shows(*m_form, QStringLiteral("Could not send feedback. Please try again.")));
    EXPECT_TRUE(m_toasts.shown.empty());
    EXPECT_EQ(NotificationManager::shared().currentTitle(), FeedbackPopover::kFailureNote);
    EXPECT_EQ(NotificationManager::shared().currentType(), NotificationType::error);

    // Sending again clears the old failure until the new answer.
    m_held.answer.reset();
    m_form->sendButton()->click();
    EXPECT_FALSE(m_form->failureLabel()->isVisible());
    answer(true);
    EXPECT_TRUE(m_form->isSubmitted());
}

// The form as the sidebar and the About pane open it: a popup, which a refused send must leave open.
TEST_F(FeedbackPopoverTest, ARefusedSendLeavesThePopupOpen) {
    QWidget anchor;
    anchor.resize(40, 20);
    anchor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor));
    QPointer<FeedbackPopover> popup =
        FeedbackPopover::popUp(&anchor, FeedbackPopover::Placement::besideCentre, m_clock);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.data()));
    popup->messageEditor()->setPlainText(QStringLiteral("The wizard's Retry does nothing offline."));
    popup->sendButton()->click();
    answer(false);
    QTest::qWait(100);
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->failureLabel()->isVisible());
    EXPECT_EQ(popup->messageEditor()->toPlainText(), QStringLiteral("The wizard's Retry does nothing offline."));
    popup->close();
}

TEST_F(FeedbackPopoverTest, AFailureAfterTheFormClosedIsStillReported) {
    m_form->messageEditor()->setPlainText(QStringLiteral("Crash on start"));
    m_form->sendButton()->click();
    m_form.reset();
    answer(false);
    EXPECT_EQ(m_toasts.shown.size(), 1u);
}

TEST_F(FeedbackPopoverTest, AnAcceptedSendThanksAndClosesTwoSecondsLater) {
    int closing = 0;
    QObject::connect(&*m_form, &FeedbackPopover::closeRequested, [&] { ++closing; });
    m_form->messageEditor()->setPlainText(QStringLiteral("Please add a shortcut for retry."));
    m_form->sendButton()->click();
    answer(true);

    EXPECT_TRUE(m_form->isSubmitted());
    EXPECT_TRUE(shows(*m_form, QStringLiteral("Thanks for your feedback!")));
    EXPECT_TRUE(shows(*m_form, QStringLiteral("We'll review it shortly.")));
    EXPECT_FALSE(m_form->messageEditor()->isVisible());
    EXPECT_TRUE(m_toasts.shown.empty());

    m_clock.advance(std::chrono::milliseconds(FeedbackPopover::kThankYouMilliseconds - 100));
    EXPECT_EQ(closing, 0);
    m_clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(closing, 1);
}

// The dark appearance once hid the message box's edge, set Cancel off the fields' line and put the
// caret over the placeholder's first letter.
TEST_F(FeedbackPopoverTest, InTheDarkTheMessageBoxHasAnEdgeCancelLinesUpAndTheCaretStandsClear) {
    Appearance::apply(QStringLiteral("dark"));
    FeedbackPopover form(nullptr, m_clock);
    form.show();
    FeedbackMessageEditor* editor = form.messageEditor();

    const QImage picture = editor->grab().toImage();
    const int middle = picture.height() / 2;
    const QColor edge = picture.pixelColor(0, middle);
    const QColor inside = picture.pixelColor(3, middle);
    const QColor around = form.palette().color(QPalette::Window);
    EXPECT_GT(std::abs(edge.lightness() - inside.lightness()), 4) << "no visible edge against the field";
    EXPECT_GT(std::abs(edge.lightness() - around.lightness()), 4) << "no visible edge against the window";

    const int fieldsLeft = form.emailField()->mapTo(&form, QPoint(0, 0)).x();
    EXPECT_EQ(editor->mapTo(&form, QPoint(0, 0)).x(), fieldsLeft);
    EXPECT_EQ(form.cancelButton()->mapTo(&form, QPoint(0, 0)).x(), fieldsLeft);
    EXPECT_LE(form.cancelButton()->width(),
              form.cancelButton()->fontMetrics().horizontalAdvance(QStringLiteral("Cancel")) + 2)
        << "Cancel's text starts where its button does";

    editor->setFocus();
    const QRect caret = editor->cursorRect().translated(editor->viewport()->pos());
    EXPECT_GT(editor->placeholder()->geometry().left(), caret.right());
    EXPECT_EQ(editor->placeholder()->geometry().top(), caret.top()) << "the placeholder sits on the first line";
    Appearance::apply(QStringLiteral("light"));
}

}  // namespace
