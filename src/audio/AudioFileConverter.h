#pragma once

#include "platform/base/Result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Turns a finished recording into the compact M4A copy kept with its history entry: AAC, 16 kHz mono,
// in the same folder under the same base name. The M4A appears under its name only once it is complete on
// disk; every failure leaves the WAV exactly as it was and no M4A, whole or partial. The WAV is never
// removed here: the caller removes it once its entry names the M4A, so that a quit or a crash at any
// step leaves the entry naming a file that exists.
class AudioFileConverter {
public:
    struct ConversionError {
        enum class Kind {
            exportFailed,                 // the conversion itself failed; `exportDescription` says how
            exportSessionCreationFailed,  // this system cannot produce M4A files at all
        };

        Kind kind = Kind::exportFailed;
        QString exportDescription;

        friend bool operator==(const ConversionError&, const ConversionError&) = default;

        QString description() const;
    };
    using ConversionResult = Result<QString, ConversionError>;

    // The source path with its last extension replaced by "m4a", or "m4a" added when it has none.
    static QString destinationFor(const QString& sourcePath);
    // The M4A file name whose conversion left `fileName` behind: the hidden name a conversion writes
    // under until its file is whole, from a conversion cut off by a crash or a kill. Nothing for any
    // other name.
    static std::optional<QString> unfinishedConversionOf(const QString& fileName);

    // Converts on a pool thread and resumes the caller on its own thread with the M4A's path. The
    // caller stores the result; nothing but the two files is touched.
    static QCoro::Task<ConversionResult> convertToM4A(QString sourcePath);

    // The same conversion, on the calling thread.
    static ConversionResult convertToM4ABlocking(const QString& sourcePath);
};
