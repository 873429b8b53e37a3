#include "ui/onboarding/WelcomeStep.h"

#include "hotkeys/HotkeyManager.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/onboarding/DemoLoop.h"
#include "ui/onboarding/FeaturePill.h"
#include "ui/onboarding/GradientHeadline.h"
#include "ui/onboarding/Keycap.h"
#include "ui/onboarding/OnboardingModel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kWelcomeStepSpacing = 12;
constexpr int kWelcomeStepSideMargin = 32;
constexpr int kWelcomeStepTitleSpacing = 6;
constexpr int kPillSpacing = 24;
}  // namespace

WelcomeStep::WelcomeStep(OnboardingModel& model, QWidget* parent) : StepPage(model, kWelcomeStepSpacing, parent) {
    setObjectName(QStringLiteral("welcomeStep"));
    setSideMargin(kWelcomeStepSideMargin);

    auto* titles = m_titles = new QWidget(this);
    auto* titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(kWelcomeStepTitleSpacing);
    titleColumn->addWidget(new GradientHeadline(QStringLiteral("Quelvox"), titles));
    auto* tagline = new TextLabel(QStringLiteral("Like a walkie-talkie for your keyboard."), TextStyle::title3,
                                  QVColors::Tone::secondary, titles);
    tagline->setAlignment(Qt::AlignCenter);
    titleColumn->addWidget(tagline);
    column()->addWidget(titles);
    // The welcome has no step icon: its title block arrives with the headlines of the other steps, the demo
    // with their explanations and the pills with their actions.
    addHeadlineWidget(titles);

    m_demo = new DemoLoop(model.services().clock, model.animates(), this);
    column()->addWidget(m_demo, 1);
    addBodyWidget(m_demo);

    auto* pills = m_pills = new QWidget(this);
    auto* row = new QHBoxLayout(pills);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kPillSpacing);
    row->addStretch(1);
    row->addWidget(new FeaturePill(QStringLiteral("lock.shield.fill"), QStringLiteral("Private"),
                                   OnboardingModel::StepHue::blue, pills));
    row->addWidget(new FeaturePill(QStringLiteral("bolt.fill"), QStringLiteral("Instant"),
                                   OnboardingModel::StepHue::accent, pills));
    row->addWidget(new FeaturePill(QStringLiteral("house.fill"), QStringLiteral("Offline"),
                                   OnboardingModel::StepHue::green, pills));
    row->addStretch(1);
    column()->addWidget(pills);
    addActionWidget(pills);
    refresh();
}

void WelcomeStep::refresh() {
    // The demo's key is the one the key step will show, not a key of its own; a shortcut, a key the desktop
    // bound or chooses, or none shows as a keyboard.
    const RecordingKeyUse use = model().keyUse();
    const HotkeyOption option = model().services().hotkeys != nullptr ? model().services().hotkeys->selectedHotkey1()
                                                                      : HotkeyOption::rightControl;
    const Keycap::Legend legend = Keycap::legend(option);
    const bool singleKey = !use.boundInstead && !use.desktopChooses && !legend.side.isEmpty();
    m_demo->setKeyName(singleKey ? legend.side + QLatin1Char(' ') + legend.key : QString());
}
