#pragma once

#include "ui/onboarding/StepPage.h"

class CapsuleActionButton;
class CauseNote;
class SuccessBadge;
class WaitingRow;

// Step 2: reaching other programs. Granted when Quelvox can type (XTest on X11, the desktop's consent on
// Wayland) and read fields (the accessibility service on). The service and the consent are switched on
// only by their buttons; what Quelvox cannot switch on leads the page, large, with what the user can do
// about it. Continue is open throughout: the page says what going on before the grant means. The
// explanation asks only for what a button here can give.
class AccessibilityStep : public StepPage {
    Q_OBJECT

public:
    static inline const QString offBody = QStringLiteral(
        "To type for you and read the text around your cursor,<br>Quelvox needs the desktop’s "
        "<b>accessibility</b> service turned <b>on</b>.");
    static inline const QString consentBody = QStringLiteral(
        "To type for you, Quelvox needs your desktop to <b>allow</b> it.<br>Your desktop asks you in a dialog "
        "of its own.");
    // What Quelvox needs, where something it cannot switch on is missing: the cause below says what.
    static inline const QString unreachableBody = QStringLiteral(
        "To put your words at your cursor, Quelvox needs to type for you<br>and read the text around it.");
    // Why press the button rather than wait for the first dictation: apps open before it was on must restart.
    static inline const QString hintText = QStringLiteral(
        "Turn it on now, then restart apps that were already open so Quelvox can read them.");
    static inline const QString noXTestText = QStringLiteral("This desktop does not let Quelvox type for you.");
    static inline const QString noBusText = QStringLiteral("The desktop’s accessibility service is not installed.");
    static inline const QString noTypingRouteText = QStringLiteral("This desktop does not let Quelvox type into other apps.");
    static inline const QString clipboardRemedy =
        QStringLiteral("Quelvox will copy your words to the clipboard for you to paste with Ctrl+V.");
    static inline const QString busRemedy =
        QStringLiteral("Install the at-spi2-core package with your package manager, then restart Quelvox.");
    static inline const QString continueRemedy = QStringLiteral("You can continue now.");
    // What happens when the user goes on before a button here was answered.
    static inline const QString offLaterText =
        QStringLiteral("You can also continue now: if it is still off then, Quelvox turns it on at your first dictation.");
    static inline const QString consentLaterText = QStringLiteral(
        "You can also continue now: if you have not allowed it by then, your desktop asks at your first dictation.");

    explicit AccessibilityStep(OnboardingModel& model, QWidget* parent = nullptr);

    SuccessBadge* badge() const { return m_badge; }
    CapsuleActionButton* turnOnButton() const { return m_turnOn; }
    CapsuleActionButton* allowTypingButton() const { return m_allowTyping; }
    // "Waiting for permission...", shown once a button here asked the desktop and until it answers.
    WaitingRow* waitingRow() const { return m_waiting; }
    CauseNote* causeNote() const { return m_cause; }
    // What going on now means while a button here still has something to give; hidden otherwise.
    TextLabel* laterLabel() const { return m_later; }
    // The explanations of what cannot be switched on here, one per line; empty when none.
    QString notesText() const;
    // What the user can do about them; empty when nothing is missing that a button cannot give.
    QString remedyText() const;

protected:
    void refresh() override;

private:
    SuccessBadge* m_badge;
    QWidget* m_actions;
    CauseNote* m_cause;
    CapsuleActionButton* m_turnOn;
    CapsuleActionButton* m_allowTyping;
    WaitingRow* m_waiting;
    TextLabel* m_hint;
    TextLabel* m_later;
};
