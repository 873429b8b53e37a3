#pragma once

#include <QString>

// Why a sound-server request failed. `pulseError` is libpulse's PA_ERR_* code when the server or the
// library gave one, else 0; it is for logs, `description()` is what a user may read.
struct AudioHalError {
    enum class Kind {
        serviceNotResponding,  // no sound server answered in time, or the connection to it broke
        noSuchSource,          // the id or name names no source, or the source went away meanwhile
        operationFailed,       // the server answered but refused or failed the request
    };

    Kind kind = Kind::operationFailed;
    int pulseError = 0;

    QString description() const;
};
