#pragma once

#include <QString>
#include <QUuid>

// One request to add a word to the dictionary. Every request gets its own id, so a second request for
// the same word is still a new sheet rather than the old one.
struct DictionarySheetItem {
    QUuid id;
    QString word;

    // A fresh id; the word exactly as given.
    static DictionarySheetItem make(const QString& word);
};
