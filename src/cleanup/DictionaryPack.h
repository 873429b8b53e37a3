#pragma once

#include <QString>

// One built-in vocabulary pack: its entries live in the resource file `filename` + ".json", an array
// of dictionary-file records.
struct DictionaryPack {
    QString id;           // stable; equal to `filename` for every built-in pack
    QString name;         // display name
    QString icon;         // symbol name shown for the pack
    QString description;  // one-line summary of the contents
    QString filename;     // base name of the pack file
    int entryCount = 0;   // the number of entries its file holds, shown to the user

    friend bool operator==(const DictionaryPack&, const DictionaryPack&) = default;
};
