#pragma once

#include <QString>

#include <optional>

// Unpacks a downloaded encoder archive (zip) into the models folder. Every entry is checked before
// anything is written: a name with a ".." part, an absolute name or a symbolic link would put a file
// outside the folder or point out of it, so such an archive is refused whole. Files that exist are
// overwritten. Blocking: run it off the main thread.
class EncoderArchive {
public:
    // Why the archive could not be unpacked, or nothing when every entry was written.
    static std::optional<QString> extract(const QString& zipPath, const QString& folder);
};
