#pragma once

#include "platform/audio/AudioFileError.h"
#include "platform/base/Result.h"

#include <QString>

#include <cstdint>
#include <vector>

// Audio files through FFmpeg: reading any file it opens (WAV of any rate and width, M4A, MP3, FLAC ...)
// as the 16 kHz mono float samples recognition works on, and exporting one as a compact M4A. To read a
// file piece by piece at its own rate (to play it, or draw it), see AudioFileReader.
//
// Paths are always local files, never URLs or FFmpeg protocols. Everything here blocks and may run on
// any thread; concurrent calls on different files are independent.
class AudioFiles {
public:
    // What recognition reads and what an exported M4A keeps, so a retry from the M4A hears the same.
    static constexpr int kSampleRate = 16000;
    // Speech at 16 kHz mono stays clear at this rate, about a fifth of the size of the WAV.
    static constexpr std::int64_t kM4ABitRate = 48000;

    // Every sample of the file's best audio stream, mixed down to mono and resampled to kSampleRate,
    // as floats in -1…1 (a file that holds a stream but no samples gives none).
    static Result<std::vector<float>, AudioFileError> decodeToMono16k(const QString& path);

    // The length of the file's best audio stream in seconds, as its container states it (the stream's
    // own duration, else the container's). A file that states none is an error, not zero.
    static Result<double, AudioFileError> durationSeconds(const QString& path);

    // Writes the audio of `sourcePath` as AAC at kSampleRate, mono, into an M4A ("ipod") file at
    // `destinationPath`, replacing what is there. A source without a single sample is refused (noAudio).
    // On failure nothing this call wrote is left behind (a partial file is removed); the source is only
    // ever read.
    static Result<void, AudioFileError> exportM4A(const QString& sourcePath, const QString& destinationPath);
};
