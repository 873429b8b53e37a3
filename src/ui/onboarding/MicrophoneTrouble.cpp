/*
 * Builds the cause note, the sound settings button and the waiting row once, then chooses their
 * words from the model's microphone state. A press on the button goes straight to the model.
 * Nothing is cached between calls: refresh() reads the state anew and overwrites the texts, so a
 * change shows only when it runs again.
 */
#include "ui/onboarding/MicrophoneTrouble.h"

#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/CauseNote.h"
#include "ui/common/TextLabel.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/WaitingRow.h"

#include <QVBoxLayout>

namespace {
constexpr int kTroubleSpacing = 12;
}  // namespace

MicrophoneTrouble::MicrophoneTrouble(OnboardingModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTroubleSpacing);
    m_cause = new CauseNote(this);
    column->addWidget(m_cause);
    m_soundSettings =
        new CapsuleActionButton(QStringLiteral("gearshape"), QStringLiteral("Open Sound Settings"), this);
    m_soundSettings->setObjectName(QStringLiteral("openSoundSettings"));
    connect(m_soundSettings, &QAbstractButton::clicked, this, [this] { m_model.openSoundSettings(); });
    column->addWidget(m_soundSettings, 0, Qt::AlignHCenter);
    m_waiting = new WaitingRow(waitingText, this);
    column->addWidget(m_waiting);
    // Comes last, as refresh() uses all three children.
    refresh();
}

void MicrophoneTrouble::refresh() {
    // Any state but noMicrophone takes the server's wording, a working microphone included, so
    // show this widget only while something is wrong.
    const bool noMicrophone = m_model.microphoneState() == OnboardingProbes::Microphone::noMicrophone;
    // The sound settings show a server's microphones; they cannot start a server that is not there.
    m_soundSettings->setVisible(noMicrophone && m_model.canOpenSoundSettings());
    m_cause->setCause(noMicrophone ? noMicrophoneText : noServerText);
    m_cause->setRemedy(noMicrophone ? noMicrophoneRemedy : noServerRemedy);
    // Without a server there is no microphone to look for.
    m_waiting->label()->setText(noMicrophone ? waitingText : serverWaitingText);
}
