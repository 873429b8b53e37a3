#pragma once

#include "ui/onboarding/StepPage.h"

class CapsuleActionButton;
class CauseNote;
class MicrophoneTrouble;
class SuccessBadge;
class WaitingRow;

// Step 1: the microphone. Granted when a sound server answers with a real input; otherwise the page says
// first, and large, which is missing and what to do about it, offers the desktop's sound settings when a
// tool for them is installed, looks again every second, and lets the user go on without it.
class MicrophoneStep : public StepPage {
    Q_OBJECT

public:
    static inline const QString continueText =
        QStringLiteral("You can continue without it. Until it works, Quelvox will tell you why nothing records.");

    explicit MicrophoneStep(OnboardingModel& model, QWidget* parent = nullptr);

    SuccessBadge* badge() const { return m_badge; }
    CapsuleActionButton* soundSettingsButton() const;
    QWidget* refusedArea() const { return m_refused; }
    WaitingRow* waitingRow() const;
    CauseNote* causeNote() const;
    TextLabel* causeLabel() const;
    TextLabel* continueLabel() const { return m_continue; }

protected:
    void refresh() override;

private:
    SuccessBadge* m_badge;
    QWidget* m_refused;
    MicrophoneTrouble* m_trouble;
    TextLabel* m_continue;
};
