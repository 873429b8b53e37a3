#pragma once

#include <QString>

// Why reading or writing an audio file failed: the step and FFmpeg's error code when it gave one.
struct AudioFileError {
    enum class Kind {
        cannotOpen,          // the file is missing, unreadable, or not a media file FFmpeg knows
        noAudio,             // it opened but holds no audio stream, or (for an export) not one sample
        decodeFailed,        // its audio could not be decoded
        encoderUnavailable,  // this FFmpeg build lacks the AAC encoder or the M4A muxer
        encodeFailed,        // the encoder refused the audio
        writeFailed,         // the output file could not be created, written or finished
    };

    Kind kind = Kind::decodeFailed;
    int ffmpegError = 0;  // an AVERROR code, or 0

    friend bool operator==(const AudioFileError&, const AudioFileError&) = default;

    // For logs and error texts shown to the user; it names no file and no content.
    QString description() const;
};
