#include "ui/onboarding/MicrophoneStep.h"

#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/SuccessBadge.h"
#include "ui/onboarding/WaitingRow.h"

#include <QVBoxLayout>

namespace {
constexpr int kSpacing = 20;
constexpr int kRefusedSpacing = 12;
}  // namespace

MicrophoneStep::MicrophoneStep(OnboardingModel& model, QWidget* parent) : StepPage(model, kSpacing, parent) {
    setObjectName(QStringLiteral("microphoneStep"));
    addHeader(QStringLiteral("mic.circle.fill"), QVColors::hue(QVColors::Hue::blue, palette()),
              QStringLiteral("Microphone Access"));
    addBody(QStringLiteral("Quelvox needs a working microphone.<br>Your voice never leaves your computer."));

    m_badge = addSuccessBadge(QStringLiteral("Microphone access granted"));

    m_refused = new QWidget(this);
    auto* refused = new QVBoxLayout(m_refused);
    refused->setContentsMargins(0, 0, 0, 0);
    refused->setSpacing(kRefusedSpacing);
    m_soundSettings =
        new CapsuleActionButton(QStringLiteral("gearshape"), QStringLiteral("Open Sound Settings"), m_refused);
    m_soundSettings->setObjectName(QStringLiteral("openSoundSettings"));
    connect(m_soundSettings, &QAbstractButton::clicked, this, [this] { this->model().openSoundSettings(); });
    refused->addWidget(m_soundSettings, 0, Qt::AlignHCenter);
    refused->addWidget(new WaitingRow(m_refused));
    m_cause = new TextLabel(QString(), TextStyle::caption, QVColors::Tone::tertiary, m_refused);
    m_cause->setAlignment(Qt::AlignCenter);
    refused->addWidget(m_cause);
    m_continue = new TextLabel(continueText, TextStyle::caption, QVColors::Tone::secondary, m_refused);
    m_continue->setAlignment(Qt::AlignCenter);
    refused->addWidget(m_continue);
    column()->addWidget(m_refused);
    addActionWidget(m_refused);
    refresh();
}

void MicrophoneStep::refresh() {
    const bool granted = model().micGranted();
    m_badge->setShown(granted);
    m_refused->setVisible(!granted);
    m_soundSettings->setVisible(model().canOpenSoundSettings());
    m_cause->setText(model().microphoneState() == OnboardingProbes::Microphone::noMicrophone ? noMicrophoneText
                                                                                             : noServerText);
}
