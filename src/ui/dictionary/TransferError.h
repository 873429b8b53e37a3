#pragma once

#include <QString>

// Why a dictionary file could not be read, written or taken in: a description a user can read as it
// stands, shown after "Import failed: " or a like prefix. It never quotes the file's own texts.
struct TransferError {
    QString description;
};
