#pragma once

#include <QWidget>

class CountingFigure;
class DownloadRing;
class OnboardingModel;
class ScaleFadeTransition;
class TextLabel;

// The corner badge that shows the default model arriving while the user is on any other step than the
// model's: a small ring and "Preparing model…" with the percentage under it once it is known. It comes
// and goes by growing from (and shrinking to) four fifths of its size about its lower left corner as it
// fades, while the wizard can be seen and the desktop wants animations.
class BackgroundDownloadBadge : public QWidget {
    Q_OBJECT

public:
    explicit BackgroundDownloadBadge(OnboardingModel& model, QWidget* parent = nullptr);

    DownloadRing* ring() const { return m_ring; }
    TextLabel* percentLabel() const { return m_percent; }
    // Whether the wizard's state calls for the badge now.
    static bool isCalledFor(const OnboardingModel& model);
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
    TextLabel* m_percent;
    CountingFigure* m_percentFigure;
    ScaleFadeTransition* m_transition;
};
