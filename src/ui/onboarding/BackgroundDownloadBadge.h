#pragma once

#include <QWidget>

class DownloadRing;
class OnboardingModel;
class TextLabel;

// The corner badge that shows the default model arriving while the user is on any other step than the
// model's: a small ring and "Preparing model…" with the percentage under it once it is known.
class BackgroundDownloadBadge : public QWidget {
    Q_OBJECT

public:
    explicit BackgroundDownloadBadge(OnboardingModel& model, QWidget* parent = nullptr);

    DownloadRing* ring() const { return m_ring; }
    TextLabel* percentLabel() const { return m_percent; }
    // Whether the wizard's state calls for the badge now.
    static bool isCalledFor(const OnboardingModel& model);

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingModel& m_model;
    DownloadRing* m_ring;
    TextLabel* m_percent;
};
