#pragma once

#include "platform/base/Clock.h"

#include <QCoroTask>
#include <QFrame>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class TextLabel;

// The feedback form, in a popup its presenter opens and closes: an optional e-mail address, the
// message, Cancel and Send; a thank-you view closes it two seconds after the feedback was accepted.
// Sending goes through the installed submitter; until one exists every send fails and says so.
class FeedbackPopover : public QFrame {
    Q_OBJECT

public:
    static constexpr int kWidth = 300;
    static constexpr int kThankYouMilliseconds = 2000;

    // Sends the trimmed address and message; true when they were accepted.
    using Submitter = std::function<QCoro::Task<bool>(QString email, QString message)>;
    static void installSubmitter(Submitter submitter);

    // `clock` times the thank-you view.
    explicit FeedbackPopover(QWidget* parent = nullptr, Clock& clock = Clock::system());

    QLineEdit* emailField() const { return m_email; }
    QPlainTextEdit* messageEditor() const { return m_message; }
    QPushButton* sendButton() const { return m_send; }
    bool isSubmitting() const { return m_isSubmitting; }
    bool isSubmitted() const { return m_submitted; }

Q_SIGNALS:
    // The form asks its presenter to close it (Cancel, or after the thank-you).
    void closeRequested();

private:
    void refreshSend();
    QCoro::Task<> submit();

    Clock& m_clock;
    QLineEdit* m_email;
    QPlainTextEdit* m_message;
    TextLabel* m_placeholder;
    QPushButton* m_send;
    QStackedLayout* m_pages;
    bool m_isSubmitting = false;
    bool m_submitted = false;
};
