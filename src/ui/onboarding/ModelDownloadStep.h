#pragma once

#include "ui/onboarding/StepPage.h"

class AnimatedValue;
class CapsuleActionButton;
class CauseNote;
class CountdownNumber;
class FadingText;
class ModelChoices;
class ScaleFadeEffect;
class DownloadRing;

// Step 5: the default speech model. Shows the download in whatever state the wizard's start left it:
// ready, downloading (ring, tip, Cancel), failed (the reason, that the download needs the internet once,
// Retry and the ways without it: System Speech or a model file), cancelled (that it was, with a button to
// download it after all; Continue moves on without it), or, when nothing ran, a 3-2-1 countdown that starts
// it (Skip moves on without it). A model chosen instead of the download makes it ready too.
// A Retry shows the waiting ring for a moment even when it fails at once, and then when it tried. While
// the wizard can be seen and the desktop wants animations, the tips cross-fade, the ring sweeps and
// counts, and the countdown's numbers roll.
class ModelDownloadStep : public StepPage {
    Q_OBJECT

public:
    enum class View { ready, progress, failure, cancelled, countdown };

    // What the model does, said once it is on this computer.
    static inline const QString offlineLine =
        QStringLiteral("This AI model turns your speech into text - right on your computer, no internet needed.");

    explicit ModelDownloadStep(OnboardingModel& model, QWidget* parent = nullptr);

    View view() const { return m_view; }
    DownloadRing* ring() const { return m_ring; }
    FadingText* tipLabel() const { return m_tip; }
    CapsuleActionButton* cancelButton() const { return m_cancel; }
    // "Download failed", and why below it.
    CauseNote* failureNote() const { return m_failure; }
    TextLabel* errorLabel() const;
    // "Tried again at 14:03:12." after a retry that failed too; hidden before.
    TextLabel* retryLabel() const { return m_retried; }
    CapsuleActionButton* retryButton() const;
    ModelChoices* choices() const { return m_choices; }
    CountdownNumber* countdownLabel() const { return m_countdown; }
    TextLabel* countdownCaption() const { return m_countdownCaption; }
    // "Download cancelled." and the button that starts it again, on the cancelled view only.
    TextLabel* cancelledLabel() const { return m_cancelled; }
    CapsuleActionButton* downloadButton() const { return m_download; }
    CapsuleActionButton* skipButton() const { return m_skip; }
    // "Model ready!", and its scale: it springs from nothing to full size when the ready view first shows.
    TextLabel* readyLabel() const { return m_ready; }
    double completionScale() const;
    bool isMoving() const override;
    void arrived() override;
    void leaving() override;

protected:
    void refresh() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildReady();
    QWidget* buildProgress();
    QWidget* buildFailure();
    QWidget* buildCountdown();
    // Starts the ready line's bounce once it shows on screen.
    void bounceReadyBadge();

    View m_view = View::countdown;
    QWidget* m_readyView;
    TextLabel* m_ready = nullptr;
    QWidget* m_progressView;
    QWidget* m_failureView;
    QWidget* m_countdownView;
    DownloadRing* m_ring = nullptr;
    FadingText* m_tip = nullptr;
    CapsuleActionButton* m_cancel = nullptr;
    CauseNote* m_failure = nullptr;
    TextLabel* m_retried = nullptr;
    ModelChoices* m_choices = nullptr;
    CountdownNumber* m_countdown = nullptr;
    TextLabel* m_countdownCaption = nullptr;
    TextLabel* m_cancelled = nullptr;
    CapsuleActionButton* m_download = nullptr;
    CapsuleActionButton* m_skip = nullptr;
    AnimatedValue* m_completion;
    ScaleFadeEffect* m_badgeScale = nullptr;
};
