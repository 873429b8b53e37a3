#pragma once

#include "platform/audio/SoundFileError.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/base/Result.h"

#include <QString>

#include <memory>

// Makes the players of the sounds the program plays on the default output (the cues).
class SoundOutput {
public:
    using PlayerResult = Result<std::unique_ptr<SoundPlayer>, SoundFileError>;

    // How soon a player's sound must follow play() and its volume changes.
    enum class Latency {
        // A cue: heard within milliseconds of play(); the server asks for more audio every few milliseconds.
        prompt,
        // A sound nobody waits for, such as the silence that keeps the output awake: the server holds a
        // second or two of it and asks for more about once a second, so that it costs (almost) nothing.
        relaxed,
    };

    virtual ~SoundOutput() = default;

    // A player of the audio file at `path` (a file or a Qt resource ":/..."), decoded into memory now. It
    // fails only when the file cannot be decoded; a missing sound server shows when the player prepares.
    virtual PlayerResult createPlayer(const QString& path, Latency latency) = 0;

    // The PulseAudio implementation; it connects to the server on the first prepare or play.
    static std::unique_ptr<SoundOutput> create();
};
