#include "platform/audio/FfmpegSupport.h"

#include "platform/base/Logging.h"

#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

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
    av_log_format_line2(context, level, format, copy, line.data(), static_cast<int>(line.size()), &printPrefix);
    va_end(copy);
    qCWarning(lcAudioFiles).noquote() << "FFmpeg:" << QString::fromUtf8(line.data()).trimmed();
}

}  // namespace

QByteArray ffmpegPath(const QString& path) {
    return QByteArrayLiteral("file:") + QFileInfo(path).absoluteFilePath().toUtf8();
}

void routeLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&forwardLog); });
}

void InputDeleter::operator()(AVFormatContext* context) const {
    avformat_close_input(&context);
}

void CodecDeleter::operator()(AVCodecContext* context) const {
    avcodec_free_context(&context);
}

void ResamplerDeleter::operator()(SwrContext* context) const {
    swr_free(&context);
}

void FrameDeleter::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

void PacketDeleter::operator()(AVPacket* packet) const {
    av_packet_free(&packet);
}

}  // namespace FfmpegSupport
