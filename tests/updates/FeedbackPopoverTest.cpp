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
    m_form->sendButton()->click();
    answer(false);

    EXPECT_FALSE(m_form->isSubmitted());
    EXPECT_FALSE(m_form->isSubmitting());
    EXPECT_EQ(m_form->messageEditor()->toPlainText(), message);
    EXPECT_EQ(m_form->emailField()->text(), QStringLiteral("me@example.org"));
    EXPECT_TRUE(m_form->sendButton()->isEnabled());
    EXPECT_EQ(m_form->sendButton()->text(), QStringLiteral("Send"));
    EXPECT_FALSE(shows(*m_form, QStringLiteral("Thanks for your feedback!")));

    EXPECT_EQ(NotificationManager::shared().currentTitle(), FeedbackPopover::kFailureNote);
    EXPECT_EQ(NotificationManager::shared().currentType(), NotificationType::error);
    ASSERT_EQ(m_toasts.shown.size(), 1u);
    EXPECT_EQ(m_toasts.shown[0].message, QStringLiteral("Could not send feedback. Please try again."));
    EXPECT_EQ(m_toasts.shown[0].type, NotificationType::error);
    EXPECT_EQ(m_toasts.shown[0].seconds, 3.0);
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
