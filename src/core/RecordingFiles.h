#pragma once

#include <QString>

#include <optional>

// The audio files that history entries point at. An entry names its file by URL text, and a store
// that was imported or edited by hand may name any path at all, so removal is confined to regular
// files directly inside the recordings folder: never a link, a folder, or anything elsewhere.
class RecordingFiles {
public:
    RecordingFiles() = delete;

    // The longest recording the app takes in: adopted as an entry at launch, or transcribed again on a
    // retry. No dictation runs this long (local recognition takes ten minutes); an hour is 115 MB of
    // WAV and 230 MB once decoded for recognition, while a file claiming many hours could exhaust the
    // memory. A longer file is left as it is and said so.
    static constexpr double kLongestRecordingSeconds = 3600.0;

    // The local path of an absolute "file:" URL text, or nothing for an absent, relative or other URL.
    static std::optional<QString> localPath(const std::optional<QString>& audioFileURL);

    // Whether `path` names a regular file (not a link to one) directly inside `recordingsDirectory`.
    static bool isRecording(const QString& recordingsDirectory, const QString& path);

    // Removes the file an entry's URL names when it is a recording (see isRecording); true when the
    // file went. Anything else is left alone, quietly: a missing file, or one outside the folder.
    static bool removeRecording(const QString& recordingsDirectory, const std::optional<QString>& audioFileURL);
};
