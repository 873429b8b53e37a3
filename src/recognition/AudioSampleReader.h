#pragma once

#include "platform/base/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Reads a recording as the 16 kHz mono float samples the recogniser takes. WAV files are read here:
// channels are averaged frame by frame and other rates resampled. Anything else (M4A and whatever
// FFmpeg opens) goes through the FFmpeg decoder.
class AudioSampleReader {
public:
    static constexpr int kSampleRate = 16000;

    struct Failure {
        bool cannotOpen = false;  // the file could not be opened at all: worth one more try
        QString description;      // names no content
    };

    static Result<std::vector<float>, Failure> read(const QString& path);

    // A RIFF/WAVE file of integer PCM (8 to 32 bits) or float (32/64 bits), including the extensible
    // header, as mono floats at the file's own rate. Nothing for anything else.
    struct WavAudio {
        int sampleRate = 0;
        int channels = 0;
        std::vector<float> mono;
    };
    static std::optional<WavAudio> decodeWav(const QByteArray& bytes);
};
