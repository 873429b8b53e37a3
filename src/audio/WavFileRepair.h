#pragma once

#include "audio/WavFileError.h"

#include <QString>

#include <cstdint>
#include <optional>

// Makes sense of a recording file whose header sizes do not match its length: one left by a process
// that died mid-recording (the sizes are "unknown" or those of the last periodic update), or cut
// short by a full disk. Works on any integer-PCM RIFF/WAVE file whose data chunk comes after its
// format chunk. Only a plain file with no other name is opened (RegularFile::Links::refused): a pipe
// would block the caller, and a write through a link would reach a file outside the recordings.
class WavFileRepair {
public:
    enum class Status {
        intact,         // both sizes agree with the file
        sizesDisagree,  // readable; repair() makes the header match the audio actually there
        notWav,      // not a RIFF/WAVE file with a format and a data chunk (for example cut inside its header): skip it
        unreadable,  // could not be opened or read
        notAFile,    // a pipe, a device, a folder, a link or a file with a second name: left unopened
    };

    struct Inspection {
        Status status = Status::unreadable;
        int errorCode = 0;  // errno when unreadable

        std::uint16_t formatTag = 0;
        std::uint16_t channels = 0;
        std::uint32_t sampleRate = 0;
        std::uint16_t blockAlign = 0;
        std::uint16_t bitsPerSample = 0;

        std::uint64_t fileSize = 0;
        std::uint64_t dataOffset = 0;  // where the first sample starts
        std::uint32_t declaredRiffSize = 0;
        std::uint32_t declaredDataBytes = 0;
        // The audio really in the file, in whole frames (samples, for a mono recording).
        std::uint64_t frameCount = 0;
        // Whether the samples run to the end of the file (no chunk after the data), as in a
        // recording; a torn last frame is then cut by repair().
        bool dataRunsToEnd = true;
    };

    static Inspection inspect(const QString& path);

    // Rewrites the RIFF and data sizes to match the audio in the file and cuts a torn last frame.
    // Nothing to do for an intact file; notWav or read for a file it cannot handle.
    [[nodiscard]] static std::optional<WavFileError> repair(const QString& path);
};
