#include "ui/history/LoadedRecording.h"

#include "platform/audio/AudioFiles.h"
#include "platform/audio/PulseSoundOutput.h"
#include "platform/audio/PulseSoundPlayer.h"
#include "platform/audio/SoundClip.h"
#include "platform/base/Logging.h"
#include "ui/history/AudioWaveformExtractor.h"

QUELVOX_LOGGING_CATEGORY(lcRecordingPlayback, "RecordingPlayback")

LoadedRecording LoadedRecording::load(const QString& path, int barCount) {
    LoadedRecording loaded;
    auto decoded = AudioFiles::decodeToMono(path);
    if (!decoded) {
        qCInfo(lcRecordingPlayback) << "A recording cannot be decoded:" << decoded.error().description();
        return loaded;
    }
    loaded.waveform = AudioWaveformExtractor::bars(decoded.value().samples, barCount);
    auto clip = SoundClip::fromSamples(std::move(decoded.value().samples),
                                       static_cast<std::uint32_t>(decoded.value().sampleRate), 1);
    if (!clip) {
        return loaded;
    }
    // One connection for every recording played in this process, like the cues' own.
    static const auto link = std::make_shared<PulseSoundOutput::Link>();
    auto player = std::make_unique<PulseSoundPlayer>(link, std::move(*clip), SoundOutput::Latency::prompt,
                                                     PulseSoundPlayer::kRecordingStream);
    if (auto prepared = player->prepareToPlay(); !prepared) {
        // play() tries again, so a sound server that comes back later still plays it.
        qCWarning(lcRecordingPlayback) << "No playback stream for a recording yet";
    }
    loaded.player = std::move(player);
    return loaded;
}
