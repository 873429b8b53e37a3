#pragma once

#include "platform/audio/AudioFileError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct FfmpegLibrary;

// What the FFmpeg readers and writers of audio files share: their error form, owners of FFmpeg's
// objects, how a path is handed to FFmpeg and where its log goes.
namespace FfmpegSupport {

using MaybeError = std::optional<AudioFileError>;
// Receives decoded audio in order, mono floats; an error stops the reading.
using SampleSink = std::function<MaybeError(const float* samples, int count)>;

// Enough for one resampler drain; the loop repeats until it is empty.
inline constexpr int kFlushChunk = 4096;

inline AudioFileError error(AudioFileError::Kind kind, int code = 0) {
    return AudioFileError{kind, code};
}

// "file:" keeps FFmpeg from reading a path such as "concat:a|b" or "a:b.wav" as a protocol.
QByteArray ffmpegPath(const QString& path);

// Opens FFmpeg's libraries the first time, and routes their log: FFmpeg prints to stderr by default; its
// errors go to our log and its chatter (stream details, which may carry a file's tags) is dropped.
// False when FFmpeg cannot be used (the reason is logged). Any thread.
bool load();
// FFmpeg's functions; only once load() said yes.
const FfmpegLibrary& ffmpeg();

struct InputDeleter {
    void operator()(AVFormatContext* context) const;
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const;
};
struct ResamplerDeleter {
    void operator()(SwrContext* context) const;
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const;
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const;
};

using InputPtr = std::unique_ptr<AVFormatContext, InputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

}  // namespace FfmpegSupport
