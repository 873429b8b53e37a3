#pragma once

#include "platform/base/NameListFile.h"

#include <QSet>
#include <QString>

// The recordings of dictations under way, by file name, kept in a small file beside them. A recording is
// listed from the moment it is named until its dictation is stored in the history or thrown away, so that
// the next start can tell a recording cut off by a crash or a kill (still listed) from one the user
// cancelled (taken off the list with its file). The list is written whole under a temporary name and
// renamed over the old one: a kill in the middle leaves the old list or the new one, never a mix.
//
// A list that cannot be used (damaged, a folder or a link in its place, far too large, unreadable) is
// kept aside beside it and a new one begun, which says so until a launch cleanup has dealt with the
// loss (retainOnly): a run that cleans nothing up (its history kept in memory) hands it on.
//
// Main thread only.
class RecordingJournal {
public:
    static constexpr const char* kFileName = ".recordings-in-progress";

    // The list the last run of the app left in `folder`.
    explicit RecordingJournal(const QString& folder);

    // By path or file name; only the file name is kept, as recordings live in the one folder.
    void add(const QString& recording);
    void remove(const QString& recording);
    bool contains(const QString& recording) const;
    // Forgets every recording but these file names (the ones still under way in this run).
    void retainOnly(const QSet<QString>& fileNames);
    // The list the last run left could not be read: any recording nobody names may have been under way.
    bool wasUnusable() const;

private:
    // Stands in the list for "the list before this one was lost"; no recording has this name.
    static constexpr const char* kEarlierListLost = "*earlier list lost*";

    void stored(bool written) const;

    NameListFile m_list;
};
