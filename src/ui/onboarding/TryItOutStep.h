#pragma once

#include "ui/onboarding/StepPage.h"

class CauseNote;
class ModelChoices;
class PlainTextButton;
class QPlainTextEdit;
class SuccessBadge;

// Step 8: a first dictation. The editor takes the keyboard focus shortly after the page shows, so a
// dictation lands in it like in any other program; the first words that arrive swap the skip button for
// "It works!". A press of the recording key that found no model to use puts, in place of the suggested
// phrases, what is missing and the ways to a model (System Speech, a model file, the download again).
class TryItOutStep : public StepPage {
    Q_OBJECT

public:
    explicit TryItOutStep(OnboardingModel& model, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    TextLabel* keyLabel() const { return m_key; }
    SuccessBadge* badge() const { return m_badge; }
    PlainTextButton* skipButton() const { return m_skip; }
    QWidget* missingModelNotice() const { return m_missing; }
    TextLabel* missingModelReason() const;
    ModelChoices* choices() const { return m_choices; }

protected:
    void refresh() override;

private:
    TextLabel* m_key;
    QPlainTextEdit* m_editor;
    QWidget* m_suggestions;
    QWidget* m_missing;
    CauseNote* m_missingNote;
    ModelChoices* m_choices;
    SuccessBadge* m_badge;
    PlainTextButton* m_skip;
};
