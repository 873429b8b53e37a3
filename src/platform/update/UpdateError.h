#pragma once

#include <QString>

// Why an update activity ended without its result. The description is for people: the failed window
// shows it and the log records it.
struct UpdateError {
    enum class Kind {
        cancelled,  // the user cancelled
        network,    // the server could not be reached, refused, or went quiet
        feed,       // the feed is not a feed we can read, or too large, or moved to another host
        download,   // the archive did not arrive whole or arrived longer than announced
        signature,  // the archive is not signed by our key
        archive,    // the archive holds what an update must not, or lacks what it must
        install,    // the files could not be put in place
        launch,     // the new version could not be started
    };

    Kind kind = Kind::network;
    QString description;
};
