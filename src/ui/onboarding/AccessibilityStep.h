#pragma once

#include "ui/onboarding/StepPage.h"

class CapsuleActionButton;
class SuccessBadge;
class WaitingRow;

// Step 2: reaching other programs. Granted when Quelvox can type (XTest on X11, the desktop's consent on
// Wayland) and read fields (the accessibility service on). The service and the consent are switched on
// only by their buttons; what Quelvox cannot switch on is explained, and Continue opens despite it.
class AccessibilityStep : public StepPage {
    Q_OBJECT

public:
    static inline const QString hintText =
        QStringLiteral("Apps that were already open may need a restart before Quelvox can read them.");
    static inline const QString noXTestText =
        QStringLiteral("This X server has no XTEST extension, so Quelvox cannot type here.");
    static inline const QString noBusText =
        QStringLiteral("The accessibility service (at-spi2-core) is not installed.");
    static inline const QString noTypingRouteText = QStringLiteral(
        "This desktop lets no program type for another. Quelvox will copy your words to the "
        "clipboard for you to paste with Ctrl+V.");

    explicit AccessibilityStep(OnboardingModel& model, QWidget* parent = nullptr);

    SuccessBadge* badge() const { return m_badge; }
    CapsuleActionButton* turnOnButton() const { return m_turnOn; }
    CapsuleActionButton* allowTypingButton() const { return m_allowTyping; }
    // The explanations of what cannot be switched on here, one per line; empty when none.
    QString notesText() const;

protected:
    void refresh() override;

private:
    SuccessBadge* m_badge;
    QWidget* m_actions;
    CapsuleActionButton* m_turnOn;
    CapsuleActionButton* m_allowTyping;
    WaitingRow* m_waiting;
    TextLabel* m_hint;
    TextLabel* m_notes;
};
