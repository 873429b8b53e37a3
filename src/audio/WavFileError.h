#pragma once

#include <QString>

// Why a recording file operation failed: the step and the OS error number (errno) it ended with.
struct WavFileError {
    enum class Step {
        removeExisting,  // an existing file at the path could not be removed
        create,          // the new file could not be created
        writeHeader,     // the header could not be written or brought up to date
        close,           // the OS reported an error when the file was closed
        read,            // the file could not be opened or read for inspection
        notWav,          // the file is not a RIFF/WAVE file this code can make sense of
        notAFile,        // a pipe, a device, a folder or a link stands at the path: never opened for writing
        tooLarge,        // the audio no longer fits the 32-bit sizes of the format
    };

    Step step;
    int code = 0;  // errno, or 0 when the failure has no OS error

    friend bool operator==(const WavFileError&, const WavFileError&) = default;

    // For logs and the engine's error texts; names no user content.
    QString description() const;
};
