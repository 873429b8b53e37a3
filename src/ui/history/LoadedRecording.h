#pragma once

#include "platform/audio/SoundPlayer.h"

#include <QString>

#include <memory>
#include <vector>

// What the history's audio player needs of one recording, made by one decode of the file: a player
// holding the whole recording in memory, ready to start, and the bar heights of its waveform. Built
// off the main thread; the player is then used on the main thread only.
struct LoadedRecording {
    // Absent when the file cannot be decoded.
    std::unique_ptr<SoundPlayer> player;
    std::vector<float> waveform;

    // Decodes `path` at its own sample rate, reduces it to `barCount` bars and prepares a player on the
    // sound server. Blocks; never call it on the main thread.
    static LoadedRecording load(const QString& path, int barCount);
};
