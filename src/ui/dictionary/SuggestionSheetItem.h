#pragma once

#include "cleanup/ReplacementSuggestion.h"

#include <QList>
#include <QUuid>

// One offer of learned rules after a correction. Every offer gets its own id, so a second correction
// presents a fresh sheet rather than the old one.
struct SuggestionSheetItem {
    QUuid id;
    QList<ReplacementSuggestion> suggestions;

    // A fresh id; the suggestions as given.
    static SuggestionSheetItem make(QList<ReplacementSuggestion> suggestions);
};
