#include "platform/audio/SoundFileError.h"

QString SoundFileError::description() const {
    QString summary;
    switch (kind) {
    case Kind::unreadable:
        summary = QStringLiteral("The file could not be read");
        break;
    case Kind::notAudio:
        summary = QStringLiteral("The file is not in a supported audio format");
        break;
    case Kind::damaged:
        summary = QStringLiteral("The audio data is damaged");
        break;
    case Kind::empty:
        return QStringLiteral("The file contains no audio");
    case Kind::tooLong:
        return QStringLiteral("The sound is too long to play as a cue");
    }
    return detail.isEmpty() ? summary : summary + QStringLiteral(" (") + detail + QLatin1Char(')');
}
