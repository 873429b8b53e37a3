/*
 * Creates a column of switches from a local table and binds each to the setting stored under its
 * key. The key doubles as the widget's object name, which is how row() finds a switch again
 * without a member pointer.
 */
#include "ui/settings/TextCleanupSection.h"

#include "core/SettingsKeys.h"
#include "ui/settings/SettingBinding.h"
#include "ui/settings/SettingsToggleRow.h"

#include <QCheckBox>
#include <QVBoxLayout>

TextCleanupSection::TextCleanupSection(UserDefaults& defaults, QWidget* parent)
    : SettingsSection(QStringLiteral("textCleanup"), QStringLiteral("Text Cleanup"),
                      QStringLiteral("text.badge.checkmark"),
                      QStringLiteral("How your transcribed text gets cleaned up"), parent) {
    struct Row {
        // Held by reference, so an entry must name a string that outlives the table.
        const QString& key;
        const char* title;
        const char* explanation;
    };
    const Row rows[] = {
        {SettingsKeys::isTextFormattingEnabled, "Auto-Formatting",
         "Add proper capitalization and punctuation automatically"},
        {SettingsKeys::removeFillerWords, "Remove Filler Words",
         R"(Remove "um", "uh", "like", and "you know" from transcriptions)"},
        {SettingsKeys::appendTrailingSpace, "Add Space After Paste",
         "Append a trailing space so you can keep typing naturally"},
        {SettingsKeys::autoLearnCorrections, "Auto-Learn Corrections",
         "When you fix a transcription error, the app offers to remember it for next time"},
    };
    for (const Row& row : rows) {
        auto* toggle = new SettingsToggleRow(QString::fromUtf8(row.title), QString::fromUtf8(row.explanation));
        // row() searches by this name, so two entries with the same key would leave the second one
        // out of its reach.
        toggle->setObjectName(row.key);
        SettingBinding::bindCheckBox(toggle->checkBox(), defaults, row.key);
        content()->addWidget(toggle);
    }
}

SettingsToggleRow* TextCleanupSection::row(const QString& key) const {
    // The search descends through nested children, and a key without a switch gives null.
    return findChild<SettingsToggleRow*>(key);
}
