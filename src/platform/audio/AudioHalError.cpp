#include "platform/audio/AudioHalError.h"

#include <pulse/error.h>

QString AudioHalError::description() const {
    switch (kind) {
    case Kind::serviceNotResponding:
        return QStringLiteral("The sound server isn’t responding. Try again, or restart your session.");
    case Kind::noSuchSource:
        return QStringLiteral("Audio device is no longer available");
    case Kind::operationFailed:
        break;
    }
    if (pulseError == 0) {
        return QStringLiteral("The sound server refused the request");
    }
    return QStringLiteral("The sound server refused the request: ") + QString::fromUtf8(pa_strerror(pulseError));
}
