#pragma once

#include "platform/base/Result.h"

#include <QByteArray>
#include <QString>

// The Ed25519 signature of a downloaded archive, checked over the whole file before anything of it is
// unpacked. Debian 12's OpenSSL (3.0) signs and verifies Ed25519 only in one pass over data in memory
// (it has no streaming form and ignores the prehash variant), so the file is mapped, not read; the
// feed's size limit keeps that bounded. Blocking: run it off the main thread.
namespace UpdateSignature {

struct Problem {
    QString description;
};

// `fd` an open, readable file; `publicKey` the raw 32 bytes; `signature` 64 bytes.
Result<void, Problem> verify(int fd, const QByteArray& signature, const QByteArray& publicKey);

// The raw key from its base64 form, or empty when the text is not the base64 of 32 bytes.
QByteArray publicKeyFromBase64(const QByteArray& base64);

}  // namespace UpdateSignature
