#pragma once

#include <QString>
#include <QUuid>

// A proposed learned rule: replace `originalWord` (lower-cased, end punctuation removed; the trigger)
// by `replacementWord` (end punctuation removed, letter case as the user wrote it).
struct ReplacementSuggestion {
    QUuid id;
    QString originalWord;
    QString replacementWord;
    // Whether committing stores it; starts as !alreadyExists, and the suggestion sheet lets the user
    // change it.
    bool isAccepted = true;
    // The original was already a trigger of some rule when the proposal was built.
    bool alreadyExists = false;
};
