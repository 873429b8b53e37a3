#pragma once

#include "audio/WavFileError.h"
#include "platform/base/Result.h"

#include <QString>

#include <cstdint>
#include <optional>

struct AudioHalError;

// Why the capture engine could not do what it was asked. The status is the sound server's error code
// (PA_ERR_*) or, for the file steps, the OS error number; the description is the only text a user sees.
struct CoreAudioRecorderError {
    enum class Kind {
        failedToCreateAudioUnit,  // the record stream could not be opened
        failedToEnableInput,      // kept for the complete set of texts: a record stream has no separate
        failedToDisableOutput,    // input and output switches, so these two never occur here
        failedToSetDevice,
        failedToGetDeviceFormat,
        failedToSetFormat,
        failedToSetCallback,
        failedToCreateFile,
        failedToSetFileFormat,
        failedToInitialize,
        failedToStart,
        audioUnitNotFound,
        audioUnitNotInitialized,
        deviceNotAvailable,
        // An existing file at the recording path could not be removed: the file system's own error,
        // which `fileError` carries.
        fileSystem,
    };

    // The status of failedToStart that means the sound server does not answer. The four characters
    // 'stop' keep the value the recorder and its callers already know.
    static constexpr std::int32_t kAudioServiceStoppedStatus = 0x73746F70;

    Kind kind = Kind::failedToStart;
    std::int32_t status = 0;
    std::optional<WavFileError> fileError;

    friend bool operator==(const CoreAudioRecorderError&, const CoreAudioRecorderError&) = default;

    static CoreAudioRecorderError withStatus(Kind kind, std::int32_t status) { return {kind, status, std::nullopt}; }
    static CoreAudioRecorderError of(Kind kind) { return {kind, 0, std::nullopt}; }
    static CoreAudioRecorderError audioServiceStopped() {
        return withStatus(Kind::failedToStart, kAudioServiceStoppedStatus);
    }
    // A sound-server failure of the step `kind`: a server that does not answer is always the
    // audio-service error and a source that is gone always deviceNotAvailable, whatever the step.
    static CoreAudioRecorderError fromHal(Kind kind, const AudioHalError& error);
    // A failure of the recording file while it was being created.
    static CoreAudioRecorderError fromFile(const WavFileError& error);

    bool isAudioServiceStopped() const { return kind == Kind::failedToStart && status == kAudioServiceStoppedStatus; }

    QString description() const;
};

// Success, or why the capture engine could not do what it was asked.
using CoreAudioRecorderResult = Result<void, CoreAudioRecorderError>;
