/*
 * Turns a failed import into the wording and the seconds of its status note; detail is read only
 * for invalidAudio and copyFailed, so the other kinds leave it empty.
 */
#include "audio/SoundImportError.h"

QString SoundImportError::noteText() const {
    switch (kind) {
    case Kind::accessFailed:
        return QStringLiteral("Failed to access file");
    case Kind::invalidAudio:
        return QStringLiteral("Invalid audio file: ") + detail;
    case Kind::tooLong:
        return QStringLiteral("Sound too long (max 3 seconds)");
    case Kind::copyFailed:
        break;
    }
    return QStringLiteral("Import failed: ") + detail;
}

double SoundImportError::noteDuration() const {
    return kind == Kind::accessFailed ? 3.0 : 4.0;
}
