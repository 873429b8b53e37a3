#include "platform/audio/AudioFileError.h"

#include "platform/audio/FfmpegLibrary.h"
#include "platform/audio/FfmpegSupport.h"

#include <array>

QString AudioFileError::description() const {
    QString text;
    switch (kind) {
    case Kind::cannotOpen:
        text = QStringLiteral("The audio file could not be opened");
        break;
    case Kind::noAudio:
        text = QStringLiteral("The file holds no audio");
        break;
    case Kind::decodeFailed:
        text = QStringLiteral("The audio could not be decoded");
        break;
    case Kind::encoderUnavailable:
        text = QStringLiteral("AAC encoding is not available");
        break;
    case Kind::encodeFailed:
        text = QStringLiteral("The audio could not be encoded");
        break;
    case Kind::writeFailed:
        text = QStringLiteral("The converted file could not be written");
        break;
    }
    // A code from FFmpeg means its libraries are loaded.
    if (ffmpegError != 0 && FfmpegSupport::load()) {
        std::array<char, AV_ERROR_MAX_STRING_SIZE> message{};
        if (FfmpegSupport::ffmpeg().av_strerror(ffmpegError, message.data(), message.size()) == 0) {
            text += QStringLiteral(" (") + QString::fromUtf8(message.data()) + QLatin1Char(')');
        }
    }
    return text;
}
