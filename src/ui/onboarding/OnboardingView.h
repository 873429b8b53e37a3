#pragma once

#include "ui/common/ViewEnvironment.h"

#include <QString>
#include <QWidget>

class BackgroundDownloadBadge;
class OnboardingModel;
class OnboardingProbes;
class ProgressDots;
class StepPage;
class WizardNavigationBar;

// The first-run wizard the main window shows until "hasCompletedOnboarding" is set: a 640 × 540 frame in
// the middle of the window with the step dots at the top, one step's page in the middle, Back and
// Continue at the bottom, and the default model's progress in the lower left corner while it downloads
// on another step. Each wizard starts at step 0; each page reloads what its owner stores.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    static inline const QString completedKey = QStringLiteral("hasCompletedOnboarding");
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 540;

    // `probes` null: the desktop is taken to grant everything (qv-shot, tests of other parts).
    explicit OnboardingView(const ViewEnvironment& environment, OnboardingProbes* probes = nullptr,
                            QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingModel& model() const { return *m_model; }
    QWidget* frame() const { return m_frame; }
    ProgressDots* dots() const { return m_dots; }
    WizardNavigationBar* navigationBar() const { return m_navigation; }
    StepPage* page() const { return m_page; }
    BackgroundDownloadBadge* downloadBadge() const { return m_badge; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStep(int step);
    void refresh();
    void placeBadge();

    OnboardingModel* m_model;
    QWidget* m_frame;
    ProgressDots* m_dots;
    QWidget* m_content;
    StepPage* m_page = nullptr;
    WizardNavigationBar* m_navigation;
    BackgroundDownloadBadge* m_badge;
};
