#include "platform/audio/AudioFiles.h"

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/FfmpegSupport.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include "platform/audio/FfmpegLibrary.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace {

using FfmpegSupport::error;
using FfmpegSupport::ffmpeg;
using FfmpegSupport::ffmpegPath;
using FfmpegSupport::kFlushChunk;
using FfmpegSupport::MaybeError;

struct OutputDeleter {
    void operator()(AVFormatContext* context) const {
        if (context->pb != nullptr) {
            ffmpeg().avio_closep(&context->pb);
        }
        ffmpeg().avformat_free_context(context);
    }
};

// Encodes 16 kHz mono floats as AAC into an M4A file.
class M4AWriter {
public:
    MaybeError open(const QString& path) {
        if (!FfmpegSupport::load()) {
            return error(AudioFileError::Kind::encoderUnavailable);
        }
        const AVCodec* encoder = ffmpeg().avcodec_find_encoder(AV_CODEC_ID_AAC);
        const AVOutputFormat* format = ffmpeg().av_guess_format("ipod", nullptr, nullptr);
        if (encoder == nullptr || format == nullptr) {
            return error(AudioFileError::Kind::encoderUnavailable);
        }
        AVFormatContext* raw = nullptr;
        if (const int rc = ffmpeg().avformat_alloc_output_context2(&raw, format, nullptr, nullptr); rc < 0) {
            return error(AudioFileError::Kind::writeFailed, rc);
        }
        m_output.reset(raw);
        m_stream = ffmpeg().avformat_new_stream(m_output.get(), nullptr);
        m_encoder.reset(ffmpeg().avcodec_alloc_context3(encoder));
        if (m_stream == nullptr || !m_encoder) {
            return error(AudioFileError::Kind::writeFailed, AVERROR(ENOMEM));
        }
        m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_encoder->sample_rate = AudioFiles::kSampleRate;
        ffmpeg().av_channel_layout_default(&m_encoder->ch_layout, 1);
        m_encoder->bit_rate = AudioFiles::kM4ABitRate;
        m_encoder->time_base = AVRational{1, AudioFiles::kSampleRate};
        if ((m_output->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if (const int rc = ffmpeg().avcodec_open2(m_encoder.get(), encoder, nullptr); rc < 0) {
            return error(AudioFileError::Kind::encoderUnavailable, rc);
        }
        if (const int rc = ffmpeg().avcodec_parameters_from_context(m_stream->codecpar, m_encoder.get()); rc < 0) {
            return error(AudioFileError::Kind::encodeFailed, rc);
        }
        m_stream->time_base = m_encoder->time_base;
        m_frameSize = m_encoder->frame_size > 0 ? m_encoder->frame_size : kFlushChunk;
        m_smallLastFrame = (encoder->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;

        m_frame.reset(ffmpeg().av_frame_alloc());
        m_packet.reset(ffmpeg().av_packet_alloc());
        if (!m_frame || !m_packet) {
            return error(AudioFileError::Kind::encodeFailed, AVERROR(ENOMEM));
        }
        m_frame->format = AV_SAMPLE_FMT_FLTP;
        m_frame->sample_rate = AudioFiles::kSampleRate;
        m_frame->nb_samples = m_frameSize;
        ffmpeg().av_channel_layout_default(&m_frame->ch_layout, 1);
        if (const int rc = ffmpeg().av_frame_get_buffer(m_frame.get(), 0); rc < 0) {
            return error(AudioFileError::Kind::encodeFailed, rc);
        }

        if (const int rc = ffmpeg().avio_open(&m_output->pb, ffmpegPath(path).constData(), AVIO_FLAG_WRITE); rc < 0) {
            return error(AudioFileError::Kind::writeFailed, rc);
        }
        if (const int rc = ffmpeg().avformat_write_header(m_output.get(), nullptr); rc < 0) {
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
        if (const int rc = ffmpeg().avcodec_send_frame(m_encoder.get(), nullptr); rc < 0) {
            return error(AudioFileError::Kind::encodeFailed, rc);
        }
        if (auto failed = writePackets()) {
            return failed;
        }
        if (const int rc = ffmpeg().av_write_trailer(m_output.get()); rc < 0) {
            return error(AudioFileError::Kind::writeFailed, rc);
        }
        // Closing flushes the last buffered bytes: only a clean close means the file is whole.
        if (const int rc = ffmpeg().avio_closep(&m_output->pb); rc < 0) {
            return error(AudioFileError::Kind::writeFailed, rc);
        }
        return std::nullopt;
    }

private:
    MaybeError encode(const float* samples, int count) {
        if (const int rc = ffmpeg().av_frame_make_writable(m_frame.get()); rc < 0) {
            return error(AudioFileError::Kind::encodeFailed, rc);
        }
        m_frame->nb_samples = count;
        std::memcpy(m_frame->data[0], samples, static_cast<std::size_t>(count) * sizeof(float));
        m_frame->pts = m_samplesWritten;
        m_samplesWritten += count;
        if (const int rc = ffmpeg().avcodec_send_frame(m_encoder.get(), m_frame.get()); rc < 0) {
            return error(AudioFileError::Kind::encodeFailed, rc);
        }
        return writePackets();
    }

    MaybeError writePackets() {
        while (true) {
            const int rc = ffmpeg().avcodec_receive_packet(m_encoder.get(), m_packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return std::nullopt;
            }
            if (rc < 0) {
                return error(AudioFileError::Kind::encodeFailed, rc);
            }
            ffmpeg().av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            if (const int written = ffmpeg().av_interleaved_write_frame(m_output.get(), m_packet.get()); written < 0) {
                return error(AudioFileError::Kind::writeFailed, written);
            }
        }
    }

    std::unique_ptr<AVFormatContext, OutputDeleter> m_output;
    FfmpegSupport::CodecPtr m_encoder;
    FfmpegSupport::FramePtr m_frame;
    FfmpegSupport::PacketPtr m_packet;
    AVStream* m_stream = nullptr;  // owned by m_output
    int m_frameSize = 0;
    bool m_smallLastFrame = false;
    std::int64_t m_samplesWritten = 0;
    std::vector<float> m_pending;
};

}  // namespace

Result<std::vector<float>, AudioFileError> AudioFiles::decodeToMono16k(const QString& path) {
    AudioDecoder reader(kSampleRate);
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

Result<double, AudioFileError> AudioFiles::durationSeconds(const QString& path) {
    if (!FfmpegSupport::load()) {
        return error(AudioFileError::Kind::cannotOpen);
    }
    AVFormatContext* raw = nullptr;
    if (const int rc = ffmpeg().avformat_open_input(&raw, ffmpegPath(path).constData(), nullptr, nullptr); rc < 0) {
        return error(AudioFileError::Kind::cannotOpen, rc);
    }
    FfmpegSupport::InputPtr input(raw);
    if (const int rc = ffmpeg().avformat_find_stream_info(input.get(), nullptr); rc < 0) {
        return error(AudioFileError::Kind::cannotOpen, rc);
    }
    const int index = ffmpeg().av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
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
    AudioDecoder reader(kSampleRate);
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
