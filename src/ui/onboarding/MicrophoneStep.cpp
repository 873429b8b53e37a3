#include "ui/onboarding/MicrophoneStep.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/CauseNote.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/SuccessBadge.h"
#include "ui/onboarding/WaitingRow.h"

#include <QVBoxLayout>

namespace {
constexpr int kMicrophoneStepSpacing = 20;
constexpr int kRefusedSpacing = 12;
}  // namespace

MicrophoneStep::MicrophoneStep(OnboardingModel& model, QWidget* parent) : StepPage(model, kMicrophoneStepSpacing, parent) {
    setObjectName(QStringLiteral("microphoneStep"));
    addHeader(QStringLiteral("mic.circle.fill"), OnboardingModel::StepHue::blue, QStringLiteral("Microphone Access"));
    addBody(QStringLiteral("Quelvox needs a working microphone.<br>Your voice never leaves your computer."));

    m_badge = addSuccessBadge(QStringLiteral("Microphone access granted"));

    // What is missing leads; what the user can do follows, then the way to it and the quiet signs that the
    // page keeps looking and does not hold the user.
    m_refused = new QWidget(this);
    auto* refused = new QVBoxLayout(m_refused);
    refused->setContentsMargins(0, 0, 0, 0);
    refused->setSpacing(kRefusedSpacing);
    m_cause = new CauseNote(m_refused);
    refused->addWidget(m_cause);
    m_soundSettings =
        new CapsuleActionButton(QStringLiteral("gearshape"), QStringLiteral("Open Sound Settings"), m_refused);
    m_soundSettings->setObjectName(QStringLiteral("openSoundSettings"));
    connect(m_soundSettings, &QAbstractButton::clicked, this, [this] { this->model().openSoundSettings(); });
    refused->addWidget(m_soundSettings, 0, Qt::AlignHCenter);
    refused->addWidget(new WaitingRow(waitingText, m_refused));
    m_continue = new TextLabel(continueText, TextStyle::callout, QVColors::Tone::secondary, m_refused);
    m_continue->setAlignment(Qt::AlignCenter);
    m_continue->setWordWrap(true);
    refused->addWidget(m_continue);
    column()->addWidget(m_refused);
    addActionWidget(m_refused);
    refresh();
}

TextLabel* MicrophoneStep::causeLabel() const {
    return m_cause->causeLabel();
}

void MicrophoneStep::refresh() {
    const bool granted = model().micGranted();
    m_badge->setShown(granted);
    m_refused->setVisible(!granted);
    const bool noMicrophone = model().microphoneState() == OnboardingProbes::Microphone::noMicrophone;
    // The sound settings show a server's microphones; they cannot start a server that is not there.
    m_soundSettings->setVisible(noMicrophone && model().canOpenSoundSettings());
    m_cause->setCause(noMicrophone ? noMicrophoneText : noServerText);
    m_cause->setRemedy(noMicrophone ? noMicrophoneRemedy : noServerRemedy);
}
