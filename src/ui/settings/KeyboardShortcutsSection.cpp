#include "ui/settings/KeyboardShortcutsSection.h"

#include "ui/common/ShortcutRecorder.h"
#include "ui/common/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

KeyboardShortcutsSection::KeyboardShortcutsSection(GlobalShortcuts& shortcuts, QWidget* parent)
    : SettingsSection(QStringLiteral("keyboardShortcuts"), QStringLiteral("Extra Shortcuts"),
                      QStringLiteral("keyboard"), QStringLiteral("Optional keyboard shortcuts for power users"),
                      parent) {
    const std::pair<const char*, const char*> blocks[] = {
        {"Paste Last Transcription", "pasteLastTranscription"},
        {"Retry Last Transcription", "retryLastTranscription"},
        {"Open History Window", "openHistoryWindow"},
        {"Add Selection to Dictionary", "addToDictionary"},
    };
    for (const auto& [title, name] : blocks) {
        auto* block = new QVBoxLayout;
        block->setSpacing(8);
        block->addWidget(new TextLabel(QString::fromUtf8(title), TextStyle::headline));
        auto* recorder = new ShortcutRecorder(shortcuts, QString::fromLatin1(name), QStringLiteral("Shortcut:"));
        recorder->setObjectName(QString::fromLatin1(name));
        if (QLatin1String(name) == QLatin1String("addToDictionary")) {
            auto* row = new QHBoxLayout;
            row->addWidget(recorder, 0, Qt::AlignVCenter);
            row->addWidget(new TextLabel(QStringLiteral("Select text in any app, press shortcut to add it"),
                                         TextStyle::caption, QVColors::Tone::secondary),
                           0, Qt::AlignVCenter);
            row->addStretch(1);
            block->addLayout(row);
        } else {
            block->addWidget(recorder);
        }
        content()->addLayout(block);
    }
}

ShortcutRecorder* KeyboardShortcutsSection::recorder(const QString& name) const {
    return findChild<ShortcutRecorder*>(name);
}
