#pragma once

#include <QWidget>

class CapsuleActionButton;
class CountingFigure;
class DownloadRing;
class OnboardingModel;
class PlainTextButton;
class ScaleFadeTransition;
class SymbolView;
class TextLabel;

// The badge that shows the default model arriving while the user is on any other step than the model's:
// a small ring and "Preparing model…" with the percentage under it once it is known. It stands in the
// navigation bar's row, after Back, at every text size. A download that failed takes the same place from
// the first step after the welcome on, until a model is chosen some other way: it says so and offers Retry,
// and on the steps after the model step the way back to its other choices, so that the user does not first
// learn of it there. It comes and goes by growing from (and shrinking to) four fifths of its size about
// its lower left corner as it fades, while the wizard can be seen and the desktop wants animations.
class BackgroundDownloadBadge : public QWidget {
    Q_OBJECT

public:
    static inline const QString failedTitle = QStringLiteral("Model download failed");

    explicit BackgroundDownloadBadge(OnboardingModel& model, QWidget* parent = nullptr);

    DownloadRing* ring() const { return m_ring; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* percentLabel() const { return m_percent; }
    CapsuleActionButton* retryButton() const { return m_retry; }
    // Back to the model step, from the steps after it.
    PlainTextButton* choicesButton() const { return m_choices; }
    SymbolView* warningSign() const { return m_warning; }
    // Whether the wizard's state calls for the badge now.
    static bool isCalledFor(const OnboardingModel& model);
    // Whether it shows a failed download rather than one under way.
    static bool showsFailure(const OnboardingModel& model);
    // Where it is going: shown, or gone once it has faded.
    bool isShown() const;
    // Coming, going or counting.
    bool isMoving() const;
    ScaleFadeTransition* transition() const { return m_transition; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingModel& m_model;
    DownloadRing* m_ring;
    SymbolView* m_warning;
    TextLabel* m_title;
    TextLabel* m_percent;
    QWidget* m_actions;
    CapsuleActionButton* m_retry;
    PlainTextButton* m_choices;
    CountingFigure* m_percentFigure;
    ScaleFadeTransition* m_transition;
};
