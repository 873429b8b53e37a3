#pragma once

#include "platform/Result.h"
#include "platform/SoundFileError.h"
#include "platform/SoundPlayer.h"

#include <QString>

#include <memory>

// Makes the players of the sounds the program plays on the default output (the cues).
class SoundOutput {
public:
    using PlayerResult = Result<std::unique_ptr<SoundPlayer>, SoundFileError>;

    virtual ~SoundOutput() = default;

    // A player of the audio file at `path` (a file or a Qt resource ":/..."), decoded into memory now. It
    // fails only when the file cannot be decoded; a missing sound server shows when the player prepares.
    virtual PlayerResult createPlayer(const QString& path) = 0;

    // The PulseAudio implementation; it connects to the server on the first prepare or play.
    static std::unique_ptr<SoundOutput> create();
};
