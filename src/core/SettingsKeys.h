#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One stored setting of the settings page: its key in the user defaults, the value that applies while
// the key holds none, and whether the start-up registers that value.
struct SettingsKey {
    QString name;
    QVariant defaultValue;
    bool registeredAtStart = false;
};

// The settings the settings page binds itself, in one table: the page's controls, the start-up's
// registered defaults and every reader's fallback take their default from here, so that a setting reads
// the same whether the start-up registered it or not. (Settings owned by other objects, the hotkeys,
// sounds, devices and indicators, keep their defaults with those objects.)
namespace SettingsKeys {

inline const QString isTextFormattingEnabled = QStringLiteral("IsTextFormattingEnabled");
inline const QString removeFillerWords = QStringLiteral("RemoveFillerWords");
inline const QString appearanceMode = QStringLiteral("AppearanceMode");
inline const QString transcriptionRetentionDays = QStringLiteral("TranscriptionRetentionDays");
inline const QString appendTrailingSpace = QStringLiteral("AppendTrailingSpace");
inline const QString autoLearnCorrections = QStringLiteral("AutoLearnCorrections");
inline const QString transcriptionPrompt = QStringLiteral("TranscriptionPrompt");
inline const QString keepMicReady = QStringLiteral("KeepMicReady");
inline const QString selectedTranscriptionModel = QStringLiteral("SelectedTranscriptionModel");
inline const QString quickTapStartsHandsFree = QStringLiteral("QuickTapStartsHandsFree");
inline const QString hasCompletedOnboarding = QStringLiteral("hasCompletedOnboarding");
inline const QString localPolishEnabled = QStringLiteral("LocalPolishEnabled");
inline const QString localPolishModel = QStringLiteral("LocalPolishModel");
inline const QString localPolishMode = QStringLiteral("LocalPolishMode");
inline const QString localPolishDisableThinking = QStringLiteral("LocalPolishDisableThinking");
inline const QString localPolishCustomInstructions = QStringLiteral("LocalPolishCustomInstructions");
inline const QString localPolishAckRisk = QStringLiteral("LocalPolishAckRisk");
inline const QString localPolishBackend = QStringLiteral("LocalPolishBackend");
inline const QString localPolishNoTimeLimit = QStringLiteral("LocalPolishNoTimeLimit");

// Every row, in the page's order.
const QList<SettingsKey>& table();

// The default of a key of the table; an invalid value for any other key.
QVariant defaultValue(const QString& key);
bool boolDefault(const QString& key);
qint64 integerDefault(const QString& key);
QString stringDefault(const QString& key);

// The rows the start-up registers, as UserDefaults::registerDefaults takes them.
QVariantMap registeredDefaults();

}  // namespace SettingsKeys
