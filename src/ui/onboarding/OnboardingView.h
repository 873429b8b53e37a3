#pragma once

#include "platform/base/Clock.h"
#include "ui/common/ViewEnvironment.h"
#include "ui/onboarding/ConfettiView.h"
#include "ui/onboarding/StepPage.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AnimatedValue;
class BackgroundDownloadBadge;
class OnboardingModel;
class OnboardingProbes;
class ProgressDots;
class QScrollArea;
class VersionBadge;
class WizardNavigationBar;

// The first-run wizard the main window shows until "hasCompletedOnboarding" is set: a 640 × 576 frame (at
// the design's text size) in the middle of the window with the step dots at the top, one step's page in
// the middle, Back and Continue at the bottom, and the default model's progress after Back while it
// downloads on another step. Each wizard starts at step 0; each page reloads what its owner stores.
//
// While the desktop allows animations, a new step's page slides in (from the right going forward, from
// the left going back) as the old one slides out the other way, both fading; each page arrives in stages
// (the icon springs in, then the headline, explanation and action area fade in), the icon's glow
// breathes and two soft orbs drift behind the frame, recoloured over 0.8 s when the step's colour
// changes; the step dots spring to the new step and the download's badge grows in and shrinks away. All of
// it moves only while the wizard is shown. Confetti falls over the frame while the model's installation
// is celebrated.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    static inline const QString completedKey = QStringLiteral("hasCompletedOnboarding");
    // The frame at the design's text size; it grows with the application font, as the text in it does.
    static constexpr int kWidth = 640;
    // Taller than the design's 540: this desktop's fonts set every line taller, and a page must keep clear
    // of the dots above it and the bar below it with its own spacing whole.
    static constexpr int kHeight = 576;
    static QSize frameSize();
    // A taller window lends the frame its spare height, up to this (at the design's text size), less a
    // margin above and below: a step's list (the dictionary packs) shows more of itself, and every step's
    // page stays in the middle between the dots and the bar.
    static constexpr int kTallestHeight = 672;
    static constexpr int kWindowMargin = 16;
    // The frame's height in a view `viewHeight` high: from the frame's own to the tallest.
    static int frameHeightIn(int viewHeight);
    // The staged entrance: when each part starts moving, from the page's arrival.
    static constexpr double kIconDelaySeconds = 0.05;
    static constexpr double kHeadlineDelaySeconds = 0.15;
    static constexpr double kBodyDelaySeconds = 0.25;
    static constexpr double kActionDelaySeconds = 0.35;
    // One breath of the icon's glow, and one drift of the orbs (each then goes back).
    static constexpr double kGlowSeconds = 2.0;
    static constexpr double kDriftSeconds = 8.0;
    static constexpr double kRecolourSeconds = 0.8;
    // A click that comes this soon after a page change was aimed at the page before (a double click on
    // Continue, a click already on its way as the page moved on by itself): it reaches nothing.
    static constexpr double kClickGuardSeconds = 0.5;

    // How far each part of the page has arrived: 1 at rest.
    struct Entrance {
        double iconScale = 1;
        double iconOpacity = 1;
        double headline = 1;
        double body = 1;
        double action = 1;
    };

    // `probes` null: the desktop is taken to grant everything (qv-shot, tests of other parts).
    explicit OnboardingView(const ViewEnvironment& environment, OnboardingProbes* probes = nullptr,
                            QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingModel& model() const { return *m_model; }
    QWidget* frame() const { return m_frame; }
    // Holds the frame: it scrolls where the window is smaller than the frame.
    QScrollArea* scroller() const { return m_scroller; }
    ProgressDots* dots() const { return m_dots; }
    WizardNavigationBar* navigationBar() const { return m_navigation; }
    StepPage* page() const { return m_page; }
    BackgroundDownloadBadge* downloadBadge() const { return m_badge; }
    // In the top-trailing corner: the version, and a click checks for an update or installs one.
    VersionBadge* versionBadge() const { return m_versionBadge; }
    // Null while no celebration shows.
    ConfettiView* confetti() const { return m_confetti; }

    Entrance entrance() const;
    // 0…1: the glow's breath and the orbs' drift.
    double glowPulse() const;
    double backgroundPhase() const;
    // Whether any of the wizard's own motion is running now.
    bool isAnimating() const;
    // Whether the page shown is still arriving: its slide, its staged entrance or a motion of its own, the
    // dots springing to its step or the corner badge coming or going. The glow and the orbs go on for
    // ever and do not count.
    bool isArriving() const;
    // The page change: 0 as the new page starts coming in, 1 once it is in place. The page that left
    // is kept, drawn going out, until then.
    double slideProgress() const;
    StepPage* leavingPage() const { return m_leaving; }
    // How much longer clicks are held off after the last page change: 0 once the page takes them.
    double clickGuardLeft() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Watches the pointer while the wizard is shown: its presses hold off automatic page changes, and a
    // press on its way across a page change never clicks on the new page.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStep(int step, bool forward);
    void applySlide();
    void finishSlide();
    void refresh();
    void placeBadge();
    void fitFrame();
    // Brings the page's parts in again, in stages, or at once with animations off.
    void triggerStepAnimation();
    void applyEntrance();
    void refreshConfetti();
    void startAmbientMotion(bool on);
    void recolour();
    QColor orbColour() const;
    bool animates() const;
    void watchPointer(bool on);
    // A press that began on the page before a change, or just after it: kept from every widget until the
    // button comes up.
    void holdOffPress();
    void pointerUp();

    OnboardingModel* m_model;
    QWidget* m_frame;
    QScrollArea* m_scroller;
    ProgressDots* m_dots;
    QWidget* m_content;
    StepPage* m_page = nullptr;
    QPointer<StepPage> m_leaving;
    AnimatedValue* m_slide;
    bool m_slideForward = true;
    WizardNavigationBar* m_navigation;
    BackgroundDownloadBadge* m_badge;
    VersionBadge* m_versionBadge;
    QPointer<ConfettiView> m_confetti;

    AnimatedValue* m_iconScale;
    AnimatedValue* m_iconOpacity;
    AnimatedValue* m_headline;
    AnimatedValue* m_body;
    AnimatedValue* m_action;
    ScheduledCall m_iconCall;
    AnimatedValue* m_glow;
    AnimatedValue* m_phase;
    AnimatedValue* m_recolour;
    QColor m_fromColour;
    QColor m_toColour;
    double m_paintedPhase = -1;
    bool m_animates = false;
    bool m_appeared = false;
    bool m_watchingPointer = false;
    std::optional<Clock::Instant> m_pageChangedAt;
    bool m_pointerDown = false;
    bool m_heldOff = false;
    QPointer<QWidget> m_pressedWidget;
};
