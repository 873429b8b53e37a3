#include "platform/audio/FfmpegSupport.h"

#include "platform/base/Logging.h"

#include <QFileInfo>

#include "platform/audio/FfmpegLibrary.h"

#include <array>
#include <cstdarg>
#include <mutex>

QUELVOX_LOGGING_CATEGORY(lcAudioFiles, "AudioFiles")

namespace FfmpegSupport {

namespace {

void forwardLog(void* context, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_ERROR) {
        return;
    }
    std::array<char, 1024> line{};
    int printPrefix = 1;
    va_list copy;
    va_copy(copy, arguments);
    ffmpeg().av_log_format_line2(context, level, format, copy, line.data(), static_cast<int>(line.size()), &printPrefix);
    va_end(copy);
    qCWarning(lcAudioFiles).noquote() << "FFmpeg:" << QString::fromUtf8(line.data()).trimmed();
}

}  // namespace

QByteArray ffmpegPath(const QString& path) {
    return QByteArrayLiteral("file:") + QFileInfo(path).absoluteFilePath().toUtf8();
}

bool load() {
    static std::once_flag once;
    const FfmpegLibrary* library = FfmpegLibrary::load();
    if (library != nullptr) {
        std::call_once(once, [library] { library->av_log_set_callback(&forwardLog); });
    }
    return library != nullptr;
}

const FfmpegLibrary& ffmpeg() {
    return *FfmpegLibrary::load();
}

void InputDeleter::operator()(AVFormatContext* context) const {
    ffmpeg().avformat_close_input(&context);
}

void CodecDeleter::operator()(AVCodecContext* context) const {
    ffmpeg().avcodec_free_context(&context);
}

void ResamplerDeleter::operator()(SwrContext* context) const {
    ffmpeg().swr_free(&context);
}

void FrameDeleter::operator()(AVFrame* frame) const {
    ffmpeg().av_frame_free(&frame);
}

void PacketDeleter::operator()(AVPacket* packet) const {
    ffmpeg().av_packet_free(&packet);
}

}  // namespace FfmpegSupport
