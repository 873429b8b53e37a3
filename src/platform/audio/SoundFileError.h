#pragma once

#include <QString>

// Why an audio file could not be read as a sound. `detail` is libsndfile's or the file system's own
// wording, for logs and for the text a user reads after "Invalid audio file: "; it names no file contents.
struct SoundFileError {
    enum class Kind {
        unreadable,  // missing, a folder, or not allowed to be read
        notAudio,    // no audio format libsndfile knows, or a header it cannot parse
        damaged,     // the header promises more audio than the file holds, or the data fails to decode
        empty,       // a valid file without a single frame
        tooLong,     // longer than a cue may be, refused before it fills memory
    };

    Kind kind = Kind::notAudio;
    QString detail;

    QString description() const;
};
