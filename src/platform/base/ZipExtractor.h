#pragma once

#include <QString>

#include <optional>

// Unpacks a zip archive from the network (a model's encoder, an update) into a folder. Every entry is
// checked before anything is written: a name with a ".." part, an absolute name, a symbolic link or
// any other entry that is neither file nor folder, and a file marked set-user-ID or set-group-ID
// refuse the archive whole. Unpacking stops at the limits below, so an archive that inflates beyond
// them (a "zip bomb") writes no more than the limit. Files keep the owner's execute permission the
// archive gives them and are writable by their owner only; files that exist are overwritten.
// Blocking: run it off the main thread.
class ZipExtractor {
public:
    struct Limits {
        qint64 maximumBytes = 8LL * 1024 * 1024 * 1024;  // all entries unpacked
        int maximumEntries = 100000;
    };

    // Why the archive could not be unpacked, or nothing when every entry was written. `folder` must
    // exist.
    static std::optional<QString> extract(const QString& zipPath, const QString& folder, Limits limits);
    static std::optional<QString> extract(const QString& zipPath, const QString& folder) {
        return extract(zipPath, folder, Limits());
    }
};
