#include "audio/WavFileError.h"

#include <cstring>

namespace {

QString stepText(WavFileError::Step step) {
    switch (step) {
    case WavFileError::Step::removeExisting:
        return QStringLiteral("Could not remove the existing recording file");
    case WavFileError::Step::create:
        return QStringLiteral("Could not create the recording file");
    case WavFileError::Step::writeHeader:
        return QStringLiteral("Could not write the recording file’s header");
    case WavFileError::Step::close:
        return QStringLiteral("Could not close the recording file");
    case WavFileError::Step::read:
        return QStringLiteral("Could not read the recording file");
    case WavFileError::Step::notWav:
        return QStringLiteral("Not a WAV file");
    case WavFileError::Step::notAFile:
        return QStringLiteral("Not a plain recording file (a pipe, a device, a folder or a linked file)");
    case WavFileError::Step::tooLarge:
        return QStringLiteral("The recording is too large for a WAV file");
    }
    return QStringLiteral("Recording file error");
}

}  // namespace

QString WavFileError::description() const {
    if (code == 0) {
        return stepText(step);
    }
    return stepText(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code)) + QStringLiteral(" (") +
           QString::number(code) + QLatin1Char(')');
}
