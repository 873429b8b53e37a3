#pragma once

#include "platform/base/Clock.h"

#include <QCoroTask>
#include <QFrame>

#include <functional>

class FeedbackMessageEditor;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class TextLabel;

// The feedback form, in a popup its presenter opens and closes: an optional e-mail address, the
// message, Cancel and Send; a thank-you view closes it two seconds after the feedback was accepted.
// A refused send keeps the form open with its texts and says so inside it (and in a note); a floating
// toast says so only when the form was closed meanwhile, since a new window on screen may close a popup.
class FeedbackPopover : public QFrame {
    Q_OBJECT

public:
    static constexpr int kWidth = 300;
    static constexpr int kThankYouMilliseconds = 2000;
    static constexpr double kFailureNoteSeconds = 3.0;
    static inline const QString kFailureNote = QStringLiteral("Could not send feedback. Please try again.");

    // Sends the trimmed address and message; true when they were accepted.
    using Submitter = std::function<QCoro::Task<bool>(QString email, QString message)>;
    // Replaces the feedback service for the forms created from now on (tests); an empty one restores it.
    static void installSubmitter(Submitter submitter);

    // Where a popup opens beside its anchor: level with the anchor's bottom edge, opening upwards (a
    // button at the bottom of a window), or centred on the anchor's height.
    enum class Placement { besideBottom, besideCentre };

    // `clock` times the thank-you view.
    explicit FeedbackPopover(QWidget* parent = nullptr, Clock& clock = Clock::system());

    // A fresh form as a popup beside `anchor` (right of it, or left when the screen has no room there),
    // kept on the screen. It closes on Cancel, after the thank-you, or on a click outside, and deletes
    // itself when closed.
    static FeedbackPopover* popUp(QWidget* anchor, Placement placement, Clock& clock = Clock::system());

    QLineEdit* emailField() const { return m_email; }
    FeedbackMessageEditor* messageEditor() const { return m_message; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* sendButton() const { return m_send; }
    // Closes the thanks at once rather than after their moment.
    QPushButton* doneButton() const { return m_done; }
    // Says that the last send failed; hidden otherwise.
    TextLabel* failureLabel() const { return m_failure; }
    // Beside a refused send, another way to reach us: the support address, where the build has one, as a
    // link that writes to it.
    TextLabel* otherRouteLabel() const { return m_otherRoute; }
    // "Sending…" beside the spinning Send, while the feedback is on its way.
    TextLabel* sendingLabel() const { return m_sending; }
    bool isSubmitting() const { return m_isSubmitting; }
    bool isSubmitted() const { return m_submitted; }

Q_SIGNALS:
    // The form asks its presenter to close it (Cancel, or after the thank-you).
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshSend();
    void styleButtons();
    QCoro::Task<> submit();

    Clock& m_clock;
    Submitter m_submitter;
    QLineEdit* m_email;
    FeedbackMessageEditor* m_message;
    QPushButton* m_cancel;
    QPushButton* m_send;
    QPushButton* m_done;
    TextLabel* m_failure;
    TextLabel* m_otherRoute;
    TextLabel* m_sending;
    QStackedLayout* m_pages;
    bool m_isSubmitting = false;
    bool m_submitted = false;
    bool m_styling = false;
};
