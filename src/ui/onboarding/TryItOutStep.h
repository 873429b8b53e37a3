#pragma once

#include "ui/onboarding/StepPage.h"

class CauseNote;
class ModelChoices;
class PlainTextButton;
class QPlainTextEdit;
class SuccessBadge;

// Step 8: a first dictation. The editor takes the keyboard focus shortly after the page shows, so a
// dictation lands in it like in any other program; the first words that arrive swap the skip button for
// "It works!". The instruction names the key to press and how (held, or pressed again to stop), and asks
// for nothing while no model can run. Where no model can run and none is on its way, or the recording key
// found none, the page puts in place of the suggested phrases what is missing and the ways to a model
// (System Speech, a model file, the download again).
class TryItOutStep : public StepPage {
    Q_OBJECT

public:
    // Under "Skip — I'll test later": how it differs from Get Started.
    static inline const QString skipCaption =
        QStringLiteral("Both close the setup guide: Skip without a test, Get Started after one.");
    // While no model can run there is no test to take.
    static inline const QString skipCaptionWithoutModel =
        QStringLiteral("Both close the setup guide. Try a dictation once a speech model is ready.");

    explicit TryItOutStep(OnboardingModel& model, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    TextLabel* keyLabel() const { return m_key; }
    // The instruction around the key, as read: the words before it, the key (when shown) and the words after.
    QString instructionText() const;
    SuccessBadge* badge() const { return m_badge; }
    PlainTextButton* skipButton() const { return m_skip; }
    TextLabel* skipCaptionLabel() const { return m_skipCaption; }
    QWidget* missingModelNotice() const { return m_missing; }
    TextLabel* missingModelReason() const;
    ModelChoices* choices() const { return m_choices; }

protected:
    void refresh() override;

private:
    void showInstruction();

    TextLabel* m_before;
    TextLabel* m_key;
    TextLabel* m_after;
    QPlainTextEdit* m_editor;
    QWidget* m_suggestions;
    QWidget* m_missing;
    CauseNote* m_missingNote;
    ModelChoices* m_choices;
    SuccessBadge* m_badge;
    QWidget* m_skipRow;
    PlainTextButton* m_skip;
    TextLabel* m_skipCaption;
    bool m_showsMissing = false;
};
