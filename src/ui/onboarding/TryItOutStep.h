#pragma once

#include "ui/onboarding/StepPage.h"

class CauseNote;
class MicrophoneTrouble;
class ModelChoices;
class PlainTextButton;
class QPlainTextEdit;
class SuccessBadge;

// Step 8: a first dictation. The editor takes the keyboard focus shortly after the page shows, so a
// dictation lands in it like in any other program; the first words that arrive swap the skip button for
// "It works!". The instruction names the key to press and how (held, or pressed again to stop). While no
// model can run or no microphone can be heard there is no test to take: the page is not titled as one,
// shows no editor that could not fill and no Skip beside Get Started, and the instruction says when the
// key will work. Where no model can run and none is on its way, or the recording key found none, the page
// says what is missing and offers the ways to a model (System Speech, a model file, the download again);
// without a microphone it says what is wrong with it and how to fix it, and looks again every second.
class TryItOutStep : public StepPage {
    Q_OBJECT

public:
    // "Skip — I'll test later" on hover: it closes the guide, as Get Started does, but with no test taken.
    static inline const QString skipTooltip = QStringLiteral("Closes the setup guide without a test.");
    // The headline while there is nothing to test yet.
    static inline const QString untestableHeadline = QStringLiteral("Almost Ready");
    static inline const QString placeholderText = QStringLiteral("Your transcription appears here...");

    explicit TryItOutStep(OnboardingModel& model, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    // What the empty editor shows, drawn over it; hidden while it holds text.
    TextLabel* placeholder() const { return m_placeholder; }
    TextLabel* keyLabel() const { return m_key; }
    // The instruction's words before the key: all of them where no key is named.
    TextLabel* wordsBeforeKey() const { return m_before; }
    // The instruction around the key, as read: the words before it, the key (when shown) and the words after.
    QString instructionText() const;
    SuccessBadge* badge() const { return m_badge; }
    PlainTextButton* skipButton() const { return m_skip; }
    QWidget* editorCard() const { return m_card; }
    QWidget* missingModelNotice() const { return m_missing; }
    MicrophoneTrouble* microphoneTrouble() const { return m_micTrouble; }
    TextLabel* missingModelReason() const;
    ModelChoices* choices() const { return m_choices; }
    // What the step says after a dictation in which nothing was heard.
    CauseNote* noWordsNote() const { return m_noWords; }

protected:
    void refresh() override;

private:
    void showInstruction();
    void fillInstruction();

    TextLabel* m_before;
    TextLabel* m_key;
    TextLabel* m_after;
    QWidget* m_card;
    QPlainTextEdit* m_editor;
    TextLabel* m_placeholder;
    CauseNote* m_noWords;
    QWidget* m_suggestions;
    MicrophoneTrouble* m_micTrouble;
    QWidget* m_missing;
    CauseNote* m_missingNote;
    ModelChoices* m_choices;
    SuccessBadge* m_badge;
    QWidget* m_skipRow;
    PlainTextButton* m_skip;
    bool m_showsMissing = false;
};
