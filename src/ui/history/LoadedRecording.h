#pragma once

#include "platform/audio/SoundPlayer.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// What the history's audio player needs of one recording: a player that reads the file as it plays,
// ready to start, and the bar heights of its waveform. Neither holds the recording in memory, whatever
// its length. Built off the main thread; the player is then used on the main thread only.
struct LoadedRecording {
    // Absent when the file cannot be decoded.
    std::unique_ptr<SoundPlayer> player;
    std::vector<float> waveform;

    // Opens `path` at its own sample rate, reduces it to `barCount` bars and prepares a player on the
    // sound server. Blocks; never call it on the main thread. Once `stillWanted` answers false the
    // waveform is given up.
    static LoadedRecording load(const QString& path, int barCount, const std::function<bool()>& stillWanted = {});
};
