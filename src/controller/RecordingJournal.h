#pragma once

#include <QSet>
#include <QString>

// The recordings of dictations under way, by file name, kept in a small file beside them. A recording is
// listed from the moment it is named until its dictation is stored in the history or thrown away, so that
// the next start can tell a recording cut off by a crash or a kill (still listed) from one the user
// cancelled (taken off the list with its file). The list is written whole under a temporary name and
// renamed over the old one: a kill in the middle leaves the old list or the new one, never a mix. It is
// not flushed to the disk, since only the process may die in between: the system keeps what it wrote.
//
// Main thread only.
class RecordingJournal {
public:
    static constexpr const char* kFileName = ".recordings-in-progress";

    // The list the last run of the app left in `folder`.
    explicit RecordingJournal(QString folder);

    // By path or file name; only the file name is kept, as recordings live in the one folder.
    void add(const QString& recording);
    void remove(const QString& recording);
    bool contains(const QString& recording) const;
    // Forgets every recording but these file names (the ones still under way in this run).
    void retainOnly(const QSet<QString>& fileNames);

private:
    void write() const;

    QString m_folder;
    QSet<QString> m_names;
};
