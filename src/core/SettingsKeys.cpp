#include "core/SettingsKeys.h"

namespace SettingsKeys {

const QList<SettingsKey>& table() {
    static const QList<SettingsKey> rows = {
        {isTextFormattingEnabled, true, true},
        {removeFillerWords, true, true},
        {appearanceMode, QStringLiteral("system"), false},
        {transcriptionRetentionDays, qint64{7}, true},
        {appendTrailingSpace, true, true},
        {autoLearnCorrections, true, true},
        {transcriptionPrompt, QStringLiteral("Proper punctuation and capitalization."), true},
        {keepMicReady, false, false},
        {quickTapStartsHandsFree, true, false},
        {hasCompletedOnboarding, false, false},
        {localPolishEnabled, false, false},
        {localPolishModel, QString(), false},
        {localPolishMode, QStringLiteral("Clean up"), false},
        {localPolishDisableThinking, true, false},
        {localPolishCustomInstructions, QString(), false},
        {localPolishAckRisk, false, false},
        // Linux has no built-in language model, so polish goes to the user's own LM Studio or Ollama.
        {localPolishBackend, QStringLiteral("server"), true},
        {localPolishNoTimeLimit, false, false},
    };
    return rows;
}

QVariant defaultValue(const QString& key) {
    for (const SettingsKey& row : table()) {
        if (row.name == key) {
            return row.defaultValue;
        }
    }
    return {};
}

bool boolDefault(const QString& key) {
    return defaultValue(key).toBool();
}

qint64 integerDefault(const QString& key) {
    return defaultValue(key).toLongLong();
}

QString stringDefault(const QString& key) {
    return defaultValue(key).toString();
}

QVariantMap registeredDefaults() {
    QVariantMap registered;
    for (const SettingsKey& row : table()) {
        if (row.registeredAtStart) {
            registered.insert(row.name, row.defaultValue);
        }
    }
    return registered;
}

}  // namespace SettingsKeys
