#pragma once

#include "cleanup/ReplacementSuggestion.h"
#include "cleanup/WordDiff.h"
#include "platform/store/ModelResult.h"

#include <QList>
#include <QSet>
#include <QString>

class ModelContext;

// Turns the word substitutions of a correction into proposed dictionary rules, and stores the ones
// the user accepts as learned rules. Stateless: each call reads the current rules from the store.
// Main thread only, like the context it is handed.
class DictionaryLearningService {
public:
    DictionaryLearningService() = delete;

    // One proposal per substitution worth learning, in the order of `diffs`: changes of letter case or
    // of surrounding punctuation only, and originals shorter than two characters, are left out. A
    // proposal whose original is already a trigger of any rule (any source, enabled or not) is marked
    // alreadyExists and not accepted.
    static QList<ReplacementSuggestion> buildSuggestions(const QList<WordDiff>& diffs, ModelContext& context);

    // Stores every accepted proposal that is not already a trigger as a rule of its own (source
    // autoLearned) and saves, also when nothing was chosen. Returns how many rules were added, or the
    // save's error, in which case none of them stays in the context and the proposals can be committed
    // again.
    static ModelResult<int> commitSuggestions(const QList<ReplacementSuggestion>& suggestions, ModelContext& context);

private:
    // Every trigger variant of every stored rule, trimmed of spaces and tabs, lower-cased and composed;
    // empty when the rules cannot be read.
    static QSet<QString> fetchExistingOriginals(ModelContext& context);
};
