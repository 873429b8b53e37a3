#include "ui/history/LoadedRecording.h"

#include "platform/audio/PulseSoundOutput.h"
#include "platform/audio/PulseSoundPlayer.h"
#include "platform/audio/StreamedSoundFile.h"
#include "platform/base/Logging.h"
#include "ui/history/AudioWaveformExtractor.h"

QUELVOX_LOGGING_CATEGORY(lcRecordingPlayback, "RecordingPlayback")

LoadedRecording LoadedRecording::load(const QString& path, int barCount, const std::function<bool()>& stillWanted) {
    LoadedRecording loaded;
    auto source = StreamedSoundFile::open(path);
    if (!source) {
        qCInfo(lcRecordingPlayback) << "A recording cannot be decoded:" << source.error().description();
        return loaded;
    }
    loaded.waveform = AudioWaveformExtractor::extractSamples(path, barCount, stillWanted);
    // One connection for every recording played in this process, like the cues' own.
    static const auto link = std::make_shared<PulseSoundOutput::Link>();
    auto player = std::make_unique<PulseSoundPlayer>(link, std::move(source.value()), SoundOutput::Latency::prompt,
                                                     PulseSoundPlayer::kRecordingStream);
    if (auto prepared = player->prepareToPlay(); !prepared) {
        // play() tries again, so a sound server that comes back later still plays it.
        qCWarning(lcRecordingPlayback) << "No playback stream for a recording yet";
    }
    loaded.player = std::move(player);
    return loaded;
}
