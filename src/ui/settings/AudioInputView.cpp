#include "ui/settings/AudioInputView.h"

#include "ui/settings/AudioPaneServices.h"
#include "ui/settings/MicrophoneSection.h"
#include "ui/settings/SoundEffectsSection.h"
#include "ui/settings/WhileRecordingSection.h"

#include <QVBoxLayout>

AudioInputView::AudioInputView(AudioPaneServices& services, UserDefaults& defaults, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_sounds(new SoundEffectsSection(services, clock, this)),
      m_microphone(new MicrophoneSection(services, defaults, this)),
      m_whileRecording(new WhileRecordingSection(services.media, services.playback, this)) {
    setObjectName(QStringLiteral("soundAndMic"));
    auto* column = new QVBoxLayout(this);
    // The page gives the margins.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(m_sounds);
    column->addWidget(m_microphone);
    column->addWidget(m_whileRecording);
}
