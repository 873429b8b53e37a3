#pragma once

#include "platform/store/ModelError.h"
#include "platform/store/ModelStore.h"
#include "platform/store/StoreSalvage.h"

#include <QString>

#include <memory>

// How the app's store was opened at start, and why not as usual when it was not.
struct DataStoreOpening {
    enum class Mode {
        normal,     // the store file, as it was
        rebuilt,    // the file was damaged: kept aside, and a new store holds what could be read of it
        inMemory,   // the file is left untouched; this run keeps its history in memory
        failed,     // not even a store in memory: the app cannot run
    };
    // Why the store file could not be used as it was.
    enum class Cause {
        none,
        busy,            // another program holds it locked
        readOnly,        // the file, its folder or the disk refuses writing
        diskFull,        // no room left on the disk
        ioError,         // the disk reported an error
        newerSchema,     // written by a newer version of the app
        notAFile,        // something other than a file stands at its name (a folder, a pipe)
        folderUnusable,  // its folder cannot be looked into: no permission, not a folder, a loop of links
        damaged,         // not a database, damaged inside, or in a layout this version cannot read
    };

    Mode mode = Mode::failed;
    Cause cause = Cause::none;
    // SQLite's (or the file system's) own words for the failure, for the log.
    QString errorDescription;
    // The folder that could not be looked into, and the system's words for why (folderUnusable only).
    QString unusableFolder;
    QString folderProblem;
    // Where the damaged file now lies (its side files next to it, named as SQLite names them).
    QString keptAsidePath;
    // Rows copied from the file that could not be used: into the new store, or into memory.
    StoreSalvage::Counts recovered;
    std::unique_ptr<ModelStore> store;
    ModelError error;  // of the in-memory store, when even that failed

    bool isNormal() const { return mode == Mode::normal; }
};
