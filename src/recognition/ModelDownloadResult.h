#pragma once

#include <QString>

// How one model file transfer ended. The model library turns the kind into the note the user sees;
// the description only goes to the log.
enum class ModelDownloadFailure {
    none,
    invalidAddress,  // not https (or http to this machine), or not an address at all
    alreadyRunning,  // a transfer of the same file is under way
    cancelled,       // the user cancelled it
    connectionLost,  // offline, or the connection dropped mid-transfer
    timedOut,        // nothing arrived for the transfer time-out
    refused,         // the server could not be reached or answered with an error status
    redirect,        // a redirect to a plain-http address elsewhere, or too many of them
    size,            // fewer or more bytes than declared
    digest,          // the digest differs from the expected one
    structure,       // not a complete whisper.cpp model
    diskSpace,       // the declared size does not fit on the disk
    write,           // the partial file could not be written, synced or renamed
};

struct ModelDownloadResult {
    ModelDownloadFailure failure = ModelDownloadFailure::none;
    QString description;  // for the log

    bool ok() const { return failure == ModelDownloadFailure::none; }

    static ModelDownloadResult success() { return {}; }
    static ModelDownloadResult failed(ModelDownloadFailure failure, QString description) {
        return {failure, std::move(description)};
    }
};
