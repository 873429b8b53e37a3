#include "platform/AudioHal.h"

#include "platform/PulseAudioHal.h"

std::unique_ptr<AudioHal> AudioHal::create(QObject* parent) {
    return std::make_unique<PulseAudioHal>(parent);
}
