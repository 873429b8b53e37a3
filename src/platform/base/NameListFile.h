#pragma once

#include <QSet>
#include <QString>

#include <optional>

// A small set of names (file names, sound server names), one a line, in a file of its own: the record
// of something under way that must be put right after a crash or a kill. Each change writes the set
// whole under a temporary name and renames it over the old file, so a process killed in the middle
// leaves the old set or the new one, never a mix; an empty set is no file at all. The file is not
// flushed to the disk: only the process may die in between, and the system keeps what it wrote.
//
// What stands at the path when the set is read is not always what we wrote: a damaged file, a folder,
// a link, a file far too large or one that cannot be read. None of these is trusted. It is kept aside
// under a name beside it (never deleted, it may be somebody's), the set starts empty, and setAside()
// tells the owner that its record of the last run is lost. When it cannot even be kept aside, nothing
// is written over it this run. A name that cannot even be looked at (its folder refuses the lookup, or is
// no folder) is a fault of the folder: the set starts empty, setAside() says why, and nothing is written.
//
// One thread at a time.
class NameListFile {
public:
    // Far more than any record holds: a larger file is not ours, and is not read.
    static constexpr qint64 kLargestFile = 1 << 20;

    explicit NameListFile(QString path);

    struct SetAside {
        QString reason;
        // Where it went; empty when it could not be moved or looked at, and then the set is never stored
        // this run.
        QString keptAsPath;
    };
    const std::optional<SetAside>& setAside() const { return m_setAside; }

    const QSet<QString>& names() const { return m_names; }
    bool contains(const QString& name) const { return m_names.contains(name); }
    // Each answers whether the set on disk now matches the set in memory (which changes either way).
    bool insert(const QString& name);
    bool remove(const QString& name);
    bool retainOnly(const QSet<QString>& names);

    const QString& path() const { return m_path; }

private:
    // A kill in the middle of a write leaves its temporary file; it holds nothing the list needs.
    void removeUnfinishedWrites() const;
    void read();
    void keepAside(const QString& reason);
    void cannotBeLookedAt(int error);
    bool write();

    QString m_path;
    QSet<QString> m_names;
    std::optional<SetAside> m_setAside;
    bool m_mayWrite = true;
};
