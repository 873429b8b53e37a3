#include "audio/CoreAudioRecorderError.h"

#include "platform/audio/AudioHalError.h"

namespace {

QString textWithStatus(const char* text, std::int32_t status) {
    return QString::fromLatin1(text) + QString::number(status);
}

}  // namespace

CoreAudioRecorderError CoreAudioRecorderError::fromHal(Kind kind, const AudioHalError& error) {
    switch (error.kind) {
    case AudioHalError::Kind::serviceNotResponding:
        return audioServiceStopped();
    case AudioHalError::Kind::noSuchSource:
        return of(Kind::deviceNotAvailable);
    case AudioHalError::Kind::operationFailed:
        break;
    }
    return withStatus(kind, error.pulseError);
}

CoreAudioRecorderError CoreAudioRecorderError::fromFile(const WavFileError& error) {
    switch (error.step) {
    case WavFileError::Step::removeExisting:
        return {Kind::fileSystem, error.code, error};
    case WavFileError::Step::writeHeader:
        return withStatus(Kind::failedToSetFileFormat, error.code);
    case WavFileError::Step::create:
    case WavFileError::Step::close:
    case WavFileError::Step::read:
    case WavFileError::Step::notWav:
    case WavFileError::Step::notAFile:
    case WavFileError::Step::tooLarge:
        break;
    }
    return withStatus(Kind::failedToCreateFile, error.code);
}

QString CoreAudioRecorderError::description() const {
    switch (kind) {
    case Kind::failedToCreateAudioUnit:
        return textWithStatus("Failed to create AudioUnit: ", status);
    case Kind::failedToEnableInput:
        return textWithStatus("Failed to enable input: ", status);
    case Kind::failedToDisableOutput:
        return textWithStatus("Failed to disable output: ", status);
    case Kind::failedToSetDevice:
        return textWithStatus("Failed to set input device: ", status);
    case Kind::failedToGetDeviceFormat:
        return textWithStatus("Failed to get device format: ", status);
    case Kind::failedToSetFormat:
        return textWithStatus("Failed to set audio format: ", status);
    case Kind::failedToSetCallback:
        return textWithStatus("Failed to set input callback: ", status);
    case Kind::failedToCreateFile:
        return textWithStatus("Failed to create audio file: ", status);
    case Kind::failedToSetFileFormat:
        return textWithStatus("Failed to set file format: ", status);
    case Kind::failedToInitialize:
        return textWithStatus("Failed to initialize AudioUnit: ", status);
    case Kind::failedToStart:
        if (status == kAudioServiceStoppedStatus) {
            // The sound server's own wording, shared with every other place that meets a silent server.
            return AudioHalError{AudioHalError::Kind::serviceNotResponding, 0}.description();
        }
        return textWithStatus("Failed to start AudioUnit: ", status);
    case Kind::audioUnitNotFound:
        return QStringLiteral("HAL Output AudioUnit not found");
    case Kind::audioUnitNotInitialized:
        return QStringLiteral("AudioUnit not initialized");
    case Kind::deviceNotAvailable:
        return QStringLiteral("Audio device is no longer available");
    case Kind::fileSystem:
        return fileError ? fileError->description() : QStringLiteral("Could not remove the existing recording file");
    }
    return textWithStatus("Failed to start AudioUnit: ", status);
}
