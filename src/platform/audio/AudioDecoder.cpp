#include "platform/audio/AudioDecoder.h"

#include "platform/audio/FfmpegLibrary.h"

#include <algorithm>

using FfmpegSupport::error;
using FfmpegSupport::ffmpeg;
using FfmpegSupport::MaybeError;
using FfmpegSupport::SampleSink;

AudioDecoder::AudioDecoder(int outputRate) : m_outputRate(outputRate) {}

AudioDecoder::~AudioDecoder() = default;

int AudioDecoder::outputRate() const {
    if (m_outputRate > 0) {
        return m_outputRate;
    }
    return m_streamRate > 0 ? m_streamRate : (m_decoder ? m_decoder->sample_rate : 0);
}

MaybeError AudioDecoder::open(const QString& path) {
    if (!FfmpegSupport::load()) {
        return error(AudioFileError::Kind::cannotOpen);
    }
    AVFormatContext* raw = nullptr;
    if (const int rc = ffmpeg().avformat_open_input(&raw, FfmpegSupport::ffmpegPath(path).constData(), nullptr, nullptr);
        rc < 0) {
        return error(AudioFileError::Kind::cannotOpen, rc);
    }
    m_input.reset(raw);
    if (const int rc = ffmpeg().avformat_find_stream_info(m_input.get(), nullptr); rc < 0) {
        return error(AudioFileError::Kind::cannotOpen, rc);
    }
    const AVCodec* decoder = nullptr;
    m_streamIndex = ffmpeg().av_find_best_stream(m_input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (m_streamIndex == AVERROR_STREAM_NOT_FOUND) {
        return error(AudioFileError::Kind::noAudio);
    }
    if (m_streamIndex < 0 || decoder == nullptr) {
        return error(AudioFileError::Kind::decodeFailed, m_streamIndex < 0 ? m_streamIndex : 0);
    }
    m_decoder.reset(ffmpeg().avcodec_alloc_context3(decoder));
    m_packet.reset(ffmpeg().av_packet_alloc());
    m_frame.reset(ffmpeg().av_frame_alloc());
    if (!m_decoder || !m_packet || !m_frame) {
        return error(AudioFileError::Kind::decodeFailed, AVERROR(ENOMEM));
    }
    const AVStream* stream = m_input->streams[m_streamIndex];
    if (const int rc = ffmpeg().avcodec_parameters_to_context(m_decoder.get(), stream->codecpar); rc < 0) {
        return error(AudioFileError::Kind::decodeFailed, rc);
    }
    if (const int rc = ffmpeg().avcodec_open2(m_decoder.get(), decoder, nullptr); rc < 0) {
        return error(AudioFileError::Kind::decodeFailed, rc);
    }
    return std::nullopt;
}

std::optional<std::int64_t> AudioDecoder::statedFrames() const {
    if (!m_input || m_streamIndex < 0) {
        return std::nullopt;
    }
    const int rate = outputRate();
    if (rate <= 0) {
        return std::nullopt;
    }
    const AVStream* stream = m_input->streams[m_streamIndex];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) {
        return ffmpeg().av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
    }
    if (m_input->duration != AV_NOPTS_VALUE && m_input->duration >= 0) {
        return ffmpeg().av_rescale(m_input->duration, rate, AV_TIME_BASE);
    }
    return std::nullopt;
}

MaybeError AudioDecoder::decodeSome(const SampleSink& sink, bool& ended) {
    ended = false;
    if (m_sentEnd) {
        ended = true;
        return std::nullopt;
    }
    int rc = 0;
    while ((rc = ffmpeg().av_read_frame(m_input.get(), m_packet.get())) >= 0) {
        if (m_packet->stream_index != m_streamIndex) {
            ffmpeg().av_packet_unref(m_packet.get());
            continue;
        }
        const int sent = ffmpeg().avcodec_send_packet(m_decoder.get(), m_packet.get());
        ffmpeg().av_packet_unref(m_packet.get());
        if (sent < 0) {
            return error(AudioFileError::Kind::decodeFailed, sent);
        }
        return drain(m_frame.get(), sink);
    }
    if (rc != AVERROR_EOF) {
        return error(AudioFileError::Kind::decodeFailed, rc);
    }
    m_sentEnd = true;
    ended = true;
    if (const int sent = ffmpeg().avcodec_send_packet(m_decoder.get(), nullptr); sent < 0) {
        return error(AudioFileError::Kind::decodeFailed, sent);
    }
    if (auto failed = drain(m_frame.get(), sink)) {
        return failed;
    }
    return flushResampler(sink);
}

MaybeError AudioDecoder::readAll(const SampleSink& sink) {
    bool ended = false;
    while (!ended) {
        if (auto failed = decodeSome(sink, ended)) {
            return failed;
        }
    }
    return std::nullopt;
}

MaybeError AudioDecoder::seek(std::int64_t frame) {
    if (m_outputRate != 0 || !m_input) {
        return error(AudioFileError::Kind::decodeFailed);
    }
    const AVStream* stream = m_input->streams[m_streamIndex];
    const int rate = outputRate();
    if (rate <= 0) {
        return error(AudioFileError::Kind::decodeFailed);
    }
    const std::int64_t target = std::max<std::int64_t>(frame, 0);
    std::int64_t timestamp = ffmpeg().av_rescale_q(target, AVRational{1, rate}, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE) {
        timestamp += stream->start_time;
    }
    if (const int rc = ffmpeg().av_seek_frame(m_input.get(), m_streamIndex, timestamp, AVSEEK_FLAG_BACKWARD); rc < 0) {
        return error(AudioFileError::Kind::decodeFailed, rc);
    }
    ffmpeg().avcodec_flush_buffers(m_decoder.get());
    // A new resampler for the new place: the old one may still hold samples of the old one.
    m_resampler.reset();
    m_sentEnd = false;
    m_seekTarget = target;
    return std::nullopt;
}

std::optional<std::int64_t> AudioDecoder::frameStart(const AVFrame& frame) const {
    if (frame.best_effort_timestamp == AV_NOPTS_VALUE || m_streamRate <= 0) {
        return std::nullopt;
    }
    const AVStream* stream = m_input->streams[m_streamIndex];
    std::int64_t timestamp = frame.best_effort_timestamp;
    if (stream->start_time != AV_NOPTS_VALUE) {
        timestamp -= stream->start_time;
    }
    return ffmpeg().av_rescale_q(timestamp, stream->time_base, AVRational{1, m_streamRate});
}

MaybeError AudioDecoder::drain(AVFrame* frame, const SampleSink& sink) {
    while (true) {
        const int rc = ffmpeg().avcodec_receive_frame(m_decoder.get(), frame);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return std::nullopt;
        }
        if (rc < 0) {
            return error(AudioFileError::Kind::decodeFailed, rc);
        }
        MaybeError failed = resample(frame, sink);
        ffmpeg().av_frame_unref(frame);
        if (failed) {
            return failed;
        }
    }
}

MaybeError AudioDecoder::resample(const AVFrame* frame, const SampleSink& sink) {
    if (!m_resampler) {
        if (auto failed = createResampler(*frame)) {
            return failed;
        }
    }
    // After a seek the demuxer lands at or before the place asked for: what comes before it is dropped.
    int skip = 0;
    if (m_seekTarget) {
        const std::optional<std::int64_t> start = frameStart(*frame);
        if (start && *start + frame->nb_samples <= *m_seekTarget) {
            return std::nullopt;
        }
        skip = start ? static_cast<int>(std::max<std::int64_t>(*m_seekTarget - *start, 0)) : 0;
        m_seekTarget.reset();
    }
    const int capacity = ffmpeg().swr_get_out_samples(m_resampler.get(), frame->nb_samples);
    if (capacity < 0) {
        return error(AudioFileError::Kind::decodeFailed, capacity);
    }
    m_buffer.resize(static_cast<std::size_t>(capacity));
    auto* out = reinterpret_cast<std::uint8_t*>(m_buffer.data());
    const int produced = ffmpeg().swr_convert(m_resampler.get(), &out, capacity,
                                     const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (produced < 0) {
        return error(AudioFileError::Kind::decodeFailed, produced);
    }
    // Seeking happens at the stream's own rate, where a frame's samples come out one for one.
    skip = std::min(skip, produced);
    return produced > skip ? sink(m_buffer.data() + skip, produced - skip) : std::nullopt;
}

MaybeError AudioDecoder::flushResampler(const SampleSink& sink) {
    if (!m_resampler) {
        return std::nullopt;
    }
    m_buffer.resize(FfmpegSupport::kFlushChunk);
    while (true) {
        auto* out = reinterpret_cast<std::uint8_t*>(m_buffer.data());
        const int produced = ffmpeg().swr_convert(m_resampler.get(), &out, FfmpegSupport::kFlushChunk, nullptr, 0);
        if (produced < 0) {
            return error(AudioFileError::Kind::decodeFailed, produced);
        }
        if (produced == 0) {
            return std::nullopt;
        }
        if (auto failed = sink(m_buffer.data(), produced)) {
            return failed;
        }
    }
}

MaybeError AudioDecoder::createResampler(const AVFrame& frame) {
    AVChannelLayout input{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0) {
        ffmpeg().av_channel_layout_default(&input, std::max(frame.ch_layout.nb_channels, 1));
    } else if (const int rc = ffmpeg().av_channel_layout_copy(&input, &frame.ch_layout); rc < 0) {
        return error(AudioFileError::Kind::decodeFailed, rc);
    }
    AVChannelLayout mono{};
    ffmpeg().av_channel_layout_default(&mono, 1);
    SwrContext* raw = nullptr;
    m_streamRate = frame.sample_rate;
    const int rate = m_outputRate > 0 ? m_outputRate : frame.sample_rate;
    int rc = ffmpeg().swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, rate, &input,
                                 static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
    ffmpeg().av_channel_layout_uninit(&input);
    ffmpeg().av_channel_layout_uninit(&mono);
    m_resampler.reset(raw);
    if (rc < 0) {
        return error(AudioFileError::Kind::decodeFailed, rc);
    }
    // A mix-down averages the channels: summing them would clip speech recorded on both.
    ffmpeg().av_opt_set_double(m_resampler.get(), "rematrix_maxval", 1.0, 0);
    if ((rc = ffmpeg().swr_init(m_resampler.get())) < 0) {
        return error(AudioFileError::Kind::decodeFailed, rc);
    }
    return std::nullopt;
}
