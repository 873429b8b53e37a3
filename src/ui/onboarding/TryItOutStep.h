#pragma once

#include "ui/onboarding/StepPage.h"

class PlainTextButton;
class QPlainTextEdit;
class SuccessBadge;

// Step 8: a first dictation. The editor takes the keyboard focus shortly after the page shows, so a
// dictation lands in it like in any other program; the first words that arrive swap the skip button for
// "It works!".
class TryItOutStep : public StepPage {
    Q_OBJECT

public:
    explicit TryItOutStep(OnboardingModel& model, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    TextLabel* keyLabel() const { return m_key; }
    SuccessBadge* badge() const { return m_badge; }
    PlainTextButton* skipButton() const { return m_skip; }

protected:
    void refresh() override;

private:
    TextLabel* m_key;
    QPlainTextEdit* m_editor;
    SuccessBadge* m_badge;
    PlainTextButton* m_skip;
};
