#include "platform/audio/AudioFiles.h"

#include "platform/base/Logging.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

QUELVOX_LOGGING_CATEGORY(lcAudioFiles, "AudioFiles")

namespace {

using MaybeError = std::optional<AudioFileError>;
// Receives the decoded audio in order, 16 kHz mono floats; an error stops the reading.
using SampleSink = std::function<MaybeError(const float* samples, int count)>;

// Enough for one resampler drain; the loop repeats until it is empty.
constexpr int kFlushChunk = 4096;

AudioFileError error(AudioFileError::Kind kind, int code = 0) {
    return AudioFileError{kind, code};
}

// FFmpeg prints to stderr by default. Its errors go to our log; its chatter (stream details, which may
// carry a file's tags) is dropped.
void forwardFfmpegLog(void* context, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_ERROR) {
        return;
    }
    std::array<char, 1024> line{};
    int printPrefix = 1;
    va_list copy;
    va_copy(copy, arguments);
    av_log_format_line2(context, level, format, copy, line.data(), static_cast<int>(line.size()), &printPrefix);
    va_end(copy);
    qCWarning(lcAudioFiles).noquote() << "FFmpeg:" << QString::fromUtf8(line.data()).trimmed();
}

void routeFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&forwardFfmpegLog); });
}

// "file:" keeps FFmpeg from reading a path such as "concat:a|b" or "a:b.wav" as a protocol.
QByteArray ffmpegPath(const QString& path) {
    return QByteArrayLiteral("file:") + QFileInfo(path).absoluteFilePath().toUtf8();
}

struct InputDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ResamplerDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct OutputDeleter {
    void operator()(AVFormatContext* context) const {
        if (context->pb != nullptr) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};

using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// Decodes the best audio stream of a file and converts it to mono floats, at 16 kHz or at the
// stream's own rate.
class SourceReader {
public:
    // 0 keeps the rate of the stream.
    explicit SourceReader(int outputRate = AudioFiles::kSampleRate) : m_outputRate(outputRate) {}

    // The rate of the samples handed to the sink: the stream's own is known for sure once a frame is decoded.
    int outputRate() const {
        if (m_outputRate > 0) {
            return m_outputRate;
        }
        return m_streamRate > 0 ? m_streamRate : (m_decoder ? m_decoder->sample_rate : 0);
    }

    MaybeError open(const QString& path) {
        AVFormatContext* raw = nullptr;
        if (const int rc = avformat_open_input(&raw, ffmpegPath(path).constData(), nullptr, nullptr); rc < 0) {
            return error(AudioFileError::Kind::cannotOpen, rc);
        }
        m_input.reset(raw);
        if (const int rc = avformat_find_stream_info(m_input.get(), nullptr); rc < 0) {
            return error(AudioFileError::Kind::cannotOpen, rc);
        }
        const AVCodec* decoder = nullptr;
        m_streamIndex = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (m_streamIndex == AVERROR_STREAM_NOT_FOUND) {
            return error(AudioFileError::Kind::noAudio);
        }
        if (m_streamIndex < 0 || decoder == nullptr) {
            return error(AudioFileError::Kind::decodeFailed, m_streamIndex < 0 ? m_streamIndex : 0);
        }
        m_decoder.reset(avcodec_alloc_context3(decoder));
        if (!m_decoder) {
            return error(AudioFileError::Kind::decodeFailed, AVERROR(ENOMEM));
        }
        const AVStream* stream = m_input->streams[m_streamIndex];
        if (const int rc = avcodec_parameters_to_context(m_decoder.get(), stream->codecpar); rc < 0) {
            return error(AudioFileError::Kind::decodeFailed, rc);
        }
        if (const int rc = avcodec_open2(m_decoder.get(), decoder, nullptr); rc < 0) {
            return error(AudioFileError::Kind::decodeFailed, rc);
        }
        return std::nullopt;
    }

    MaybeError readAll(const SampleSink& sink) {
        PacketPtr packet(av_packet_alloc());
        FramePtr frame(av_frame_alloc());
        if (!packet || !frame) {
            return error(AudioFileError::Kind::decodeFailed, AVERROR(ENOMEM));
        }
        int rc = 0;
        while ((rc = av_read_frame(m_input.get(), packet.get())) >= 0) {
            MaybeError failed;
            if (packet->stream_index == m_streamIndex) {
                const int sent = avcodec_send_packet(m_decoder.get(), packet.get());
                failed = sent < 0 ? error(AudioFileError::Kind::decodeFailed, sent) : drain(frame.get(), sink);
            }
            av_packet_unref(packet.get());
            if (failed) {
                return failed;
            }
        }
        if (rc != AVERROR_EOF) {
            return error(AudioFileError::Kind::decodeFailed, rc);
        }
        if (const int sent = avcodec_send_packet(m_decoder.get(), nullptr); sent < 0) {
            return error(AudioFileError::Kind::decodeFailed, sent);
        }
        if (auto failed = drain(frame.get(), sink)) {
            return failed;
        }
        return flushResampler(sink);
    }

private:
    MaybeError drain(AVFrame* frame, const SampleSink& sink) {
        while (true) {
            const int rc = avcodec_receive_frame(m_decoder.get(), frame);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return std::nullopt;
            }
            if (rc < 0) {
                return error(AudioFileError::Kind::decodeFailed, rc);
            }
            MaybeError failed = resample(frame, sink);
            av_frame_unref(frame);
            if (failed) {
                return failed;
            }
        }
    }

    MaybeError resample(const AVFrame* frame, const SampleSink& sink) {
        if (!m_resampler) {
            if (auto failed = createResampler(*frame)) {
                return failed;
            }
        }
        const int capacity = swr_get_out_samples(m_resampler.get(), frame->nb_samples);
        if (capacity < 0) {
            return error(AudioFileError::Kind::decodeFailed, capacity);
        }
        m_buffer.resize(static_cast<std::size_t>(capacity));
        auto* out = reinterpret_cast<std::uint8_t*>(m_buffer.data());
        const int produced = swr_convert(m_resampler.get(), &out, capacity,
                                         const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        if (produced < 0) {
            return error(AudioFileError::Kind::decodeFailed, produced);
        }
        return produced > 0 ? sink(m_buffer.data(), produced) : std::nullopt;
    }

    // The resampler holds back a few samples for its filter; they belong to the end of the audio.
    MaybeError flushResampler(const SampleSink& sink) {
        if (!m_resampler) {
            return std::nullopt;
        }
        m_buffer.resize(kFlushChunk);
        while (true) {
            auto* out = reinterpret_cast<std::uint8_t*>(m_buffer.data());
            const int produced = swr_convert(m_resampler.get(), &out, kFlushChunk, nullptr, 0);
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

    // Made from the first frame: only decoded frames are sure to carry the real format and layout.
    MaybeError createResampler(const AVFrame& frame) {
        AVChannelLayout input{};
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0) {
            av_channel_layout_default(&input, std::max(frame.ch_layout.nb_channels, 1));
        } else if (const int rc = av_channel_layout_copy(&input, &frame.ch_layout); rc < 0) {
            return error(AudioFileError::Kind::decodeFailed, rc);
        }
        AVChannelLayout mono{};
        av_channel_layout_default(&mono, 1);
        SwrContext* raw = nullptr;
        m_streamRate = frame.sample_rate;
        const int rate = m_outputRate > 0 ? m_outputRate : frame.sample_rate;
        int rc = swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, rate, &input,
                                     static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&input);
        av_channel_layout_uninit(&mono);
        m_resampler.reset(raw);
        if (rc < 0) {
            return error(AudioFileError::Kind::decodeFailed, rc);
        }
        // A mix-down averages the channels: summing them would clip speech recorded on both.
        av_opt_set_double(m_resampler.get(), "rematrix_maxval", 1.0, 0);
        if ((rc = swr_init(m_resampler.get())) < 0) {
            return error(AudioFileError::Kind::decodeFailed, rc);
        }
        return std::nullopt;
    }

    std::unique_ptr<AVFormatContext, InputDeleter> m_input;
    std::unique_ptr<AVCodecContext, CodecDeleter> m_decoder;
    std::unique_ptr<SwrContext, ResamplerDeleter> m_resampler;
    int m_outputRate = AudioFiles::kSampleRate;
    int m_streamRate = 0;
    int m_streamIndex = -1;
    std::vector<float> m_buffer;
};

// Encodes 16 kHz mono floats as AAC into an M4A file.
class M4AWriter {
public:
    MaybeError open(const QString& path) {
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
        const AVOutputFormat* format = av_guess_format("ipod", nullptr, nullptr);
        if (encoder == nullptr || format == nullptr) {
            return error(AudioFileError::Kind::encoderUnavailable);
        }
        AVFormatContext* raw = nullptr;
        if (const int rc = avformat_alloc_output_context2(&raw, format, nullptr, nullptr); rc < 0) {
            return error(AudioFileError::Kind::writeFailed, rc);
        }
        m_output.reset(raw);
        m_stream = avformat_new_stream(m_output.get(), nullptr);
        m_encoder.reset(avcodec_alloc_context3(encoder));
        if (m_stream == nullptr || !m_encoder) {
            return error(AudioFileError::Kind::writeFailed, AVERROR(ENOMEM));
        }
        m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_encoder->sample_rate = AudioFiles::kSampleRate;
        av_channel_layout_default(&m_encoder->ch_layout, 1);
        m_encoder->bit_rate = AudioFiles::kM4ABitRate;
        m_encoder->time_base = AVRational{1, AudioFiles::kSampleRate};
        if ((m_output->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if (const int rc = avcodec_open2(m_encoder.get(), encoder, nullptr); rc < 0) {
            return error(AudioFileError::Kind::encoderUnavailable, rc);
        }
        if (const int rc = avcodec_parameters_from_context(m_stream->codecpar, m_encoder.get()); rc < 0) {
            return error(AudioFileError::Kind::encodeFailed, rc);
        }
        m_stream->time_base = m_encoder->time_base;
        m_frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : kFlushChunk;
        m_smallLastFrame = (encoder->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;

        m_frame.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        if (!m_frame || !m_packet) {
            return error(AudioFileError::Kind::encodeFailed, AVERROR(ENOMEM));
        }
        m_frame->format = AV_SAMPLE_FMT_FLTP;
        m_frame->sample_rate = AudioFiles::kSampleRate;
        m_frame->nb_samples = m_frameSize;
        av_channel_layout_default(&m_frame->ch_layout, 1);
        if (const int rc = av_frame_get_buffer(m_frame.get(), 0); rc < 0) {
            return error(AudioFileError::Kind::encodeFailed, rc);
        }

        if (const int rc = avio_open(&m_output->pb, ffmpegPath(path).constData(), AVIO_FLAG_WRITE); rc < 0) {
            return error(AudioFileError::Kind::writeFailed, rc);
        }
        if (const int rc = avformat_write_header(m_output.get(), nullptr); rc < 0) {
            return error(AudioFileError::Kind::writeFailed, rc);
        }
        return std::nullopt;
    }

    MaybeError write(const float* samples, int count) {
        m_pending.insert(m_pending.end(), samples, samples + count);
        std::size_t used = 0;
        const auto frameSize = static_cast<std::size_t>(m_frameSize);
        while (m_pending.size() - used >= frameSize) {
            if (auto failed = encode(m_pending.data() + used, m_frameSize)) {
                return failed;
            }
            used += frameSize;
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
        return std::nullopt;
    }

    // Encodes what is left, drains the encoder and completes the file. noAudio when nothing came.
    MaybeError finish() {
        if (!m_pending.empty()) {
            if (!m_smallLastFrame) {
                m_pending.resize(static_cast<std::size_t>(m_frameSize), 0.0F);
            }
            if (auto failed = encode(m_pending.data(), static_cast<int>(m_pending.size()))) {
                return failed;
            }
            m_pending.clear();
        }
        if (m_samplesWritten == 0) {
            return error(AudioFileError::Kind::noAudio);
        }
        if (const int rc = avcodec_send_frame(m_encoder.get(), nullptr); rc < 0) {
            return error(AudioFileError::Kind::encodeFailed, rc);
        }
        if (auto failed = writePackets()) {
            return failed;
        }
        if (const int rc = av_write_trailer(m_output.get()); rc < 0) {
            return error(AudioFileError::Kind::writeFailed, rc);
        }
        // Closing flushes the last buffered bytes: only a clean close means the file is whole.
        if (const int rc = avio_closep(&m_output->pb); rc < 0) {
            return error(AudioFileError::Kind::writeFailed, rc);
        }
        return std::nullopt;
    }

private:
    MaybeError encode(const float* samples, int count) {
        if (const int rc = av_frame_make_writable(m_frame.get()); rc < 0) {
            return error(AudioFileError::Kind::encodeFailed, rc);
        }
        m_frame->nb_samples = count;
        std::memcpy(m_frame->data[0], samples, static_cast<std::size_t>(count) * sizeof(float));
        m_frame->pts = m_samplesWritten;
        m_samplesWritten += count;
        if (const int rc = avcodec_send_frame(m_encoder.get(), m_frame.get()); rc < 0) {
            return error(AudioFileError::Kind::encodeFailed, rc);
        }
        return writePackets();
    }

    MaybeError writePackets() {
        while (true) {
            const int rc = avcodec_receive_packet(m_encoder.get(), m_packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return std::nullopt;
            }
            if (rc < 0) {
                return error(AudioFileError::Kind::encodeFailed, rc);
            }
            av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            if (const int written = av_interleaved_write_frame(m_output.get(), m_packet.get()); written < 0) {
                return error(AudioFileError::Kind::writeFailed, written);
            }
        }
    }

    std::unique_ptr<AVFormatContext, OutputDeleter> m_output;
    std::unique_ptr<AVCodecContext, CodecDeleter> m_encoder;
    std::unique_ptr<AVFrame, FrameDeleter> m_frame;
    std::unique_ptr<AVPacket, PacketDeleter> m_packet;
    AVStream* m_stream = nullptr;  // owned by m_output
    int m_frameSize = 0;
    bool m_smallLastFrame = false;
    std::int64_t m_samplesWritten = 0;
    std::vector<float> m_pending;
};

}  // namespace

Result<std::vector<float>, AudioFileError> AudioFiles::decodeToMono16k(const QString& path) {
    routeFfmpegLog();
    SourceReader reader;
    if (auto failed = reader.open(path)) {
        return *failed;
    }
    std::vector<float> samples;
    const MaybeError failed = reader.readAll([&samples](const float* chunk, int count) -> MaybeError {
        samples.insert(samples.end(), chunk, chunk + count);
        return std::nullopt;
    });
    if (failed) {
        return *failed;
    }
    return samples;
}

Result<AudioFiles::MonoAudio, AudioFileError> AudioFiles::decodeToMono(const QString& path) {
    routeFfmpegLog();
    SourceReader reader(0);
    if (auto failed = reader.open(path)) {
        return *failed;
    }
    MonoAudio audio;
    const MaybeError failed = reader.readAll([&audio](const float* chunk, int count) -> MaybeError {
        audio.samples.insert(audio.samples.end(), chunk, chunk + count);
        return std::nullopt;
    });
    if (failed) {
        return *failed;
    }
    audio.sampleRate = reader.outputRate();
    if (audio.sampleRate <= 0) {
        return AudioFileError{AudioFileError::Kind::decodeFailed, 0};
    }
    return audio;
}

Result<double, AudioFileError> AudioFiles::durationSeconds(const QString& path) {
    routeFfmpegLog();
    AVFormatContext* raw = nullptr;
    if (const int rc = avformat_open_input(&raw, ffmpegPath(path).constData(), nullptr, nullptr); rc < 0) {
        return error(AudioFileError::Kind::cannotOpen, rc);
    }
    std::unique_ptr<AVFormatContext, InputDeleter> input(raw);
    if (const int rc = avformat_find_stream_info(input.get(), nullptr); rc < 0) {
        return error(AudioFileError::Kind::cannotOpen, rc);
    }
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        return error(AudioFileError::Kind::noAudio);
    }
    const AVStream* stream = input->streams[index];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) {
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    }
    if (input->duration != AV_NOPTS_VALUE && input->duration >= 0) {
        return static_cast<double>(input->duration) / AV_TIME_BASE;
    }
    return error(AudioFileError::Kind::decodeFailed);
}

Result<void, AudioFileError> AudioFiles::exportM4A(const QString& sourcePath, const QString& destinationPath) {
    routeFfmpegLog();
    SourceReader reader;
    if (auto failed = reader.open(sourcePath)) {
        return *failed;
    }
    MaybeError failed;
    {
        M4AWriter writer;
        failed = writer.open(destinationPath);
        if (!failed) {
            failed = reader.readAll([&writer](const float* chunk, int count) { return writer.write(chunk, count); });
        }
        if (!failed) {
            failed = writer.finish();
        }
    }
    if (failed) {
        // The writer is gone, so its file is closed; whatever it left is not a usable M4A.
        QFile::remove(destinationPath);
        return *failed;
    }
    return {};
}
