#pragma once

#include "platform/base/Regex.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class UserDefaults;

// The filler words ("uh", "um" and their like) that the output filter strips when filler removal is on,
// and their compiled patterns. Whether fillers are removed at all is decided elsewhere (the per-app
// profile, else the global "RemoveFillerWords" setting); this object only knows which words and how.
//
// The list is read from the settings once, at creation, and written back on every change; the defaults
// are never written, so a user who never edits the list keeps getting newer defaults.
//
// Lives on the main thread. fillerWordRegexes() hands out a copy of immutable compiled patterns, so a
// reader elsewhere holds a consistent snapshot even while the list changes.
class FillerWordManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList fillerWords READ fillerWords WRITE setFillerWords NOTIFY fillerWordsChanged)

public:
    static const QString fillerWordsKey;        // "FillerWords"
    static const QString removeFillerWordsKey;  // "RemoveFillerWords"

    // Reads the list from `defaults` (which must outlive this object) and compiles the patterns.
    explicit FillerWordManager(UserDefaults& defaults, QObject* parent = nullptr);

    // The process-wide instance over UserDefaults::standard(), created on first use.
    static FillerWordManager& shared();

    // The list used while nothing is stored under "FillerWords", in this order.
    static QStringList defaultFillerWords();

    QStringList fillerWords() const { return m_fillerWords; }
    // Stores the list under "FillerWords" and recompiles the patterns at once.
    void setFillerWords(const QStringList& words);

    // One case-insensitive whole-word pattern per word that compiles, in list order; blank words are
    // left out. Each matches the
    // word together with the white space and at most one comma on either side of it.
    QList<std::shared_ptr<const Regex>> fillerWordRegexes() const { return m_fillerWordRegexes; }
    void rebuildRegexCache();

    // Removes every filler from `text`: each pattern in list order, each match replaced by one space,
    // except where the match is followed by a closing mark (". , ! ? ; : ) ] } …" and closing quotes) or
    // ends the text; there it is replaced by nothing, so "I think, um." becomes "I think." and not
    // "I think .". Spaces left behind are for the caller's spacing rule to fold.
    QString removeFillers(const QString& text) const;

    // Removal is on unless the list is empty; whether it applies to a dictation is the caller's setting.
    bool isEnabled() const { return !m_fillerWordRegexes.isEmpty(); }
    // Appends a trimmed, non-empty word not already in the list (case-insensitively); false otherwise.
    bool addWord(const QString& word);
    // Removes every entry equal to the word, ignoring case and surrounding white space.
    void removeWord(const QString& word);

Q_SIGNALS:
    void fillerWordsChanged();

private:
    UserDefaults& m_defaults;
    QStringList m_fillerWords;
    QList<std::shared_ptr<const Regex>> m_fillerWordRegexes;
    // The word of each pattern, in the same order, as removeFillers() looks for it first.
    QStringList m_patternWords;
};
