#include "support/FakeClock.h"
#include "updates/FeedbackPopover.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

// The feedback form as a user fills it in: when Send can be pressed, what a refused send leaves, and
// what an accepted one shows and for how long.

namespace {

bool shows(const FeedbackPopover& form, const QString& text) {
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisible()) {
            return true;
        }
    }
    return false;
}

class FeedbackPopoverTest : public ::testing::Test {
protected:
    void SetUp() override { m_form.show(); }
    void TearDown() override { FeedbackPopover::installSubmitter({}); }

    FakeClock m_clock;
    FeedbackPopover m_form{nullptr, m_clock};
};

TEST_F(FeedbackPopoverTest, SendNeedsAMessageThatIsMoreThanSpace) {
    const struct {
        const char* email;
        const char* message;
        bool sendable;
    } cases[] = {
        {"", "", false},
        {"me@example.org", "", false},
        {"", "  \n\t ", false},
        {"", "The history search misses accented words.", true},
        {"me@example.org", " x ", true},
    };
    for (const auto& c : cases) {
        m_form.emailField()->setText(QString::fromUtf8(c.email));
        m_form.messageEditor()->setPlainText(QString::fromUtf8(c.message));
        EXPECT_EQ(m_form.sendButton()->isEnabled(), c.sendable) << '"' << c.message << '"';
    }
}

TEST_F(FeedbackPopoverTest, ARefusedSendKeepsWhatWasWrittenAndCanBeTriedAgain) {
    // No way to send is installed: the send fails and says so, nothing is lost.
    const QString message = QStringLiteral("Dark mode toasts are hard to read.");
    m_form.messageEditor()->setPlainText(message);
    m_form.sendButton()->click();

    EXPECT_FALSE(m_form.isSubmitted());
    EXPECT_FALSE(m_form.isSubmitting());
    EXPECT_EQ(m_form.messageEditor()->toPlainText(), message);
    EXPECT_TRUE(m_form.messageEditor()->isVisible());
    EXPECT_TRUE(m_form.sendButton()->isEnabled());
    EXPECT_EQ(m_form.sendButton()->text(), QStringLiteral("Send"));
    EXPECT_FALSE(shows(m_form, QStringLiteral("Thanks for your feedback!")));
}

TEST_F(FeedbackPopoverTest, AnAcceptedSendThanksAndClosesTwoSecondsLater) {
    std::optional<std::pair<QString, QString>> sent;
    FeedbackPopover::installSubmitter([&](QString email, QString message) -> QCoro::Task<bool> {
        sent = {email, message};
        co_return true;
    });
    int closing = 0;
    QObject::connect(&m_form, &FeedbackPopover::closeRequested, [&] { ++closing; });
    m_form.emailField()->setText(QStringLiteral("  me@example.org "));
    m_form.messageEditor()->setPlainText(QStringLiteral("\n Please add a shortcut for retry. \n"));
    m_form.sendButton()->click();

    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->first, QStringLiteral("me@example.org"));
    EXPECT_EQ(sent->second, QStringLiteral("Please add a shortcut for retry."));
    EXPECT_TRUE(m_form.isSubmitted());
    EXPECT_TRUE(shows(m_form, QStringLiteral("Thanks for your feedback!")));
    EXPECT_FALSE(m_form.messageEditor()->isVisible());

    m_clock.advance(std::chrono::milliseconds(FeedbackPopover::kThankYouMilliseconds - 100));
    EXPECT_EQ(closing, 0);
    m_clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(closing, 1);
}

TEST_F(FeedbackPopoverTest, CancelAsksToClose) {
    int closing = 0;
    QObject::connect(&m_form, &FeedbackPopover::closeRequested, [&] { ++closing; });
    for (QPushButton* button : m_form.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Cancel")) {
            button->click();
        }
    }
    EXPECT_EQ(closing, 1);
    EXPECT_FALSE(m_form.isSubmitted());
}

}  // namespace
