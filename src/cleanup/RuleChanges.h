#pragma once

#include "platform/store/ModelResult.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

class ModelContext;
class WordReplacement;

// The rule changes of one action on the store's shared context, saved together. When the save fails,
// exactly these changes are taken back, newest first, and nothing else: rollback() would also drop
// what other writers of the same context have pending. So a failed action leaves the rules as they are
// stored, and trying it again does it once.
//
// After a successful save that changed anything, the rule cache is emptied.
class RuleChanges {
public:
    explicit RuleChanges(ModelContext& context);
    ~RuleChanges();
    RuleChanges(const RuleChanges&) = delete;
    RuleChanges& operator=(const RuleChanges&) = delete;

    WordReplacement* insert(std::unique_ptr<WordReplacement> rule);
    void setEnabled(WordReplacement* rule, bool enabled);
    void setTexts(WordReplacement* rule, const QString& originalText, const QString& replacementText);

    bool isEmpty() const { return m_undo.empty(); }

    // Saves the context. On failure every change made here is taken back before the error returns.
    ModelResult<void> save();

    // Deletes the stored rule with this id in a transaction of its own, so that other pending changes of
    // the context are neither written nor lost; answers how many rows went (0 when it was gone already).
    static ModelResult<qint64> deleteRule(ModelContext& context, const QUuid& id);
    // Deletes every stored rule the same way.
    static ModelResult<qint64> deleteAllRules(ModelContext& context);

private:
    ModelContext& m_context;
    std::vector<std::function<void()>> m_undo;
};
