#pragma once

#include "platform/audio/FfmpegSupport.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Decodes the best audio stream of a file through FFmpeg and converts it to mono floats, at 16 kHz or at
// the stream's own rate, piece by piece: a packet's worth at a time, so that a file of any length is
// read with a few kilobytes in hand. At the stream's own rate it can also move to any sample.
class AudioDecoder {
public:
    // 0 keeps the rate of the stream.
    explicit AudioDecoder(int outputRate);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    FfmpegSupport::MaybeError open(const QString& path);

    // The rate of the samples handed to the sink: the stream's own is known for sure once a frame is decoded.
    int outputRate() const;
    // The length the file states for its stream, in output samples; nothing when it states none.
    std::optional<std::int64_t> statedFrames() const;

    // Hands the sink the next samples (a packet's worth, or the last ones held back at the end); `ended`
    // turns true once every sample was handed over.
    FfmpegSupport::MaybeError decodeSome(const FfmpegSupport::SampleSink& sink, bool& ended);
    // Every remaining sample, in order.
    FfmpegSupport::MaybeError readAll(const FfmpegSupport::SampleSink& sink);

    // Moves to output sample `frame`: the next samples handed over start there (or nothing follows, past
    // the end). Only at the stream's own rate.
    FfmpegSupport::MaybeError seek(std::int64_t frame);

private:
    FfmpegSupport::MaybeError drain(AVFrame* frame, const FfmpegSupport::SampleSink& sink);
    FfmpegSupport::MaybeError resample(const AVFrame* frame, const FfmpegSupport::SampleSink& sink);
    // The resampler holds back a few samples for its filter; they belong to the end of the audio.
    FfmpegSupport::MaybeError flushResampler(const FfmpegSupport::SampleSink& sink);
    // Made from the first frame: only decoded frames are sure to carry the real format and layout.
    FfmpegSupport::MaybeError createResampler(const AVFrame& frame);
    // Where a decoded frame starts, in samples of the stream; nothing when it carries no time.
    std::optional<std::int64_t> frameStart(const AVFrame& frame) const;

    FfmpegSupport::InputPtr m_input;
    FfmpegSupport::CodecPtr m_decoder;
    FfmpegSupport::ResamplerPtr m_resampler;
    FfmpegSupport::PacketPtr m_packet;
    FfmpegSupport::FramePtr m_frame;
    int m_outputRate = 0;
    int m_streamRate = 0;
    int m_streamIndex = -1;
    bool m_sentEnd = false;  // the decoder was told the packets ended
    // After a seek: the first sample wanted; samples of earlier frames are dropped.
    std::optional<std::int64_t> m_seekTarget;
    std::vector<float> m_buffer;
};
