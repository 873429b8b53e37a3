#include "cleanup/RuleChanges.h"

#include "cleanup/WordReplacement.h"
#include "cleanup/WordReplacementService.h"
#include "platform/base/Logging.h"
#include "platform/store/ModelContext.h"
#include "platform/store/Predicate.h"

QUELVOX_LOGGING_CATEGORY(lcRuleChanges, "RuleChanges")

namespace {

ModelResult<qint64> deleted(ModelContext& context, const Predicate& predicate) {
    auto result = context.deleteMatching<WordReplacement>(predicate);
    if (!result) {
        qCWarning(lcRuleChanges) << "Deleting rules failed:" << result.error().description;
    }
    return result;
}

}  // namespace

RuleChanges::RuleChanges(ModelContext& context) : m_context(context) {}

RuleChanges::~RuleChanges() = default;

WordReplacement* RuleChanges::insert(std::unique_ptr<WordReplacement> rule) {
    WordReplacement* inserted = m_context.insert(std::move(rule));
    m_undo.emplace_back([this, inserted] { m_context.remove(inserted); });
    return inserted;
}

void RuleChanges::setEnabled(WordReplacement* rule, bool enabled) {
    m_undo.emplace_back([rule, before = rule->isEnabled()] { rule->setEnabled(before); });
    rule->setEnabled(enabled);
}

void RuleChanges::setTexts(WordReplacement* rule, const QString& originalText, const QString& replacementText) {
    m_undo.emplace_back([rule, original = rule->originalText(), replacement = rule->replacementText()] {
        rule->setOriginalText(original);
        rule->setReplacementText(replacement);
    });
    rule->setOriginalText(originalText);
    rule->setReplacementText(replacementText);
}

ModelResult<void> RuleChanges::save() {
    auto saved = m_context.save();
    if (!saved) {
        qCWarning(lcRuleChanges) << "Saving" << m_undo.size()
                                 << "rule change(s) failed; taken back:" << saved.error().description;
        for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo) {
            (*undo)();
        }
        m_undo.clear();
        return saved;
    }
    if (!m_undo.empty()) {
        WordReplacementService::shared().invalidateRegexCache();
    }
    m_undo.clear();
    return saved;
}

ModelResult<qint64> RuleChanges::deleteRule(ModelContext& context, const QUuid& id) {
    auto result = deleted(context, Predicate::equal(QStringLiteral("id"), QVariant::fromValue(id)));
    if (result) {
        WordReplacementService::shared().invalidateRegexCache();
    }
    return result;
}

ModelResult<qint64> RuleChanges::deleteAllRules(ModelContext& context) {
    auto result = deleted(context, Predicate());
    if (result) {
        WordReplacementService::shared().invalidateRegexCache();
    }
    return result;
}
