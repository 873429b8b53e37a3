#include "platform/audio/AudioHal.h"

#include "platform/audio/PulseAudioHal.h"

std::unique_ptr<AudioHal> AudioHal::create(QObject* parent) {
    return std::make_unique<PulseAudioHal>(parent);
}
