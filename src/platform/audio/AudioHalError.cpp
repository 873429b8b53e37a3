#include "platform/audio/AudioHalError.h"

#include <pulse/error.h>

QString AudioHalError::description() const {
    switch (kind) {
    case Kind::serviceNotResponding:
        return QStringLiteral(
            "The audio service (PulseAudio/PipeWire) isn't responding. Try again, or restart your session.");
    case Kind::noSuchSource:
        return QStringLiteral("Audio device is no longer available");
    case Kind::operationFailed:
        break;
    }
    if (pulseError == 0) {
        return QStringLiteral("The audio service refused the request");
    }
    return QStringLiteral("The audio service refused the request: ") + QString::fromUtf8(pa_strerror(pulseError));
}
