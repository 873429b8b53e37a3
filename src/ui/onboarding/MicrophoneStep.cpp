#include "ui/onboarding/MicrophoneStep.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/CauseNote.h"
#include "ui/onboarding/MicrophoneTrouble.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/SuccessBadge.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kMicrophoneStepSpacing = 20;
constexpr int kRefusedSpacing = 12;
// The way on breaks into lines no wider than the remedy above it, at any desktop font.
constexpr int kContinueWidth = 420;
constexpr int kContinueStretch = 1000;
}  // namespace

MicrophoneStep::MicrophoneStep(OnboardingModel& model, QWidget* parent) : StepPage(model, kMicrophoneStepSpacing, parent) {
    setObjectName(QStringLiteral("microphoneStep"));
    addHeader(QStringLiteral("mic.circle.fill"), OnboardingModel::StepHue::blue, QStringLiteral("Microphone Access"));
    addBody(QStringLiteral("Quelvox needs a working microphone.<br>Your voice never leaves your computer."));
    body()->setBalancedWrap(true);

    m_badge = addSuccessBadge(QStringLiteral("Microphone access granted"));

    // What is missing leads; what the user can do follows, then the way to it and the quiet signs that the
    // page keeps looking and does not hold the user.
    m_refused = new QWidget(this);
    auto* refused = new QVBoxLayout(m_refused);
    refused->setContentsMargins(0, 0, 0, 0);
    refused->setSpacing(kRefusedSpacing);
    m_trouble = new MicrophoneTrouble(model, m_refused);
    refused->addWidget(m_trouble);
    // In the remedy's size and tone: the way on is said as plainly as the way to fix it.
    m_continue = new TextLabel(continueText, TextStyle::body, QVColors::Tone::secondary, m_refused);
    m_continue->setAlignment(Qt::AlignCenter);
    m_continue->setWordWrap(true);
    m_continue->setBalancedWrap(true);
    m_continue->setMaximumWidth(TextStyles::scaled(kContinueWidth));
    // Centred between stretches, not by an alignment: an aligned label is given one line's height. The
    // label takes all the room up to its measure, the stretches what is left beside it.
    auto* measure = new QHBoxLayout;
    measure->setContentsMargins(0, 0, 0, 0);
    measure->addStretch(1);
    measure->addWidget(m_continue, kContinueStretch);
    measure->addStretch(1);
    refused->addLayout(measure);
    column()->addWidget(m_refused);
    addActionWidget(m_refused);
    refresh();
}

CapsuleActionButton* MicrophoneStep::soundSettingsButton() const {
    return m_trouble->soundSettingsButton();
}

WaitingRow* MicrophoneStep::waitingRow() const {
    return m_trouble->waitingRow();
}

CauseNote* MicrophoneStep::causeNote() const {
    return m_trouble->causeNote();
}

TextLabel* MicrophoneStep::causeLabel() const {
    return causeNote()->causeLabel();
}

void MicrophoneStep::refresh() {
    const bool granted = model().micGranted();
    m_badge->setShown(granted);
    m_refused->setVisible(!granted);
    m_trouble->refresh();
    // A warning under the header: the microphone there does not say all is well.
    setIconSymbol(QStringLiteral("mic.circle.fill"),
                  granted ? OnboardingModel::StepHue::blue : OnboardingModel::StepHue::orange);
}
