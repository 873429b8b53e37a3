#pragma once

#include <QString>

// Why a store operation failed. `description` is readable as it stands (it ends up in alerts);
// `sqliteCode` is SQLite's extended result code when SQLite reported the failure, else 0.
struct ModelError {
    enum class Kind {
        openFailed,          // the file cannot be opened or is not a database
        incompatibleSchema,  // a table lacks a field, or the file records an older major schema version
        newerSchema,         // the file records a newer major schema version: a newer app wrote it
        invalidRequest,      // unknown entity or field, or a value that does not fit the field's type
        storeFailure,        // SQLite refused a read or write of an opened store
    };

    Kind kind = Kind::storeFailure;
    QString description;
    int sqliteCode = 0;

    // SQLite found no room to write: the disk (or the store's size limit) is full.
    bool isDiskFull() const;
};
