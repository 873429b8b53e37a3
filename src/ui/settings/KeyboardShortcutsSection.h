#pragma once

#include "ui/settings/SettingsSection.h"

class GlobalShortcuts;
class ShortcutRecorder;

// The four optional global shortcuts: paste the newest transcription again, retry it, open the history,
// add the selected text to the dictionary. The section only records them; the hotkey manager acts on them.
class KeyboardShortcutsSection : public SettingsSection {
    Q_OBJECT

public:
    explicit KeyboardShortcutsSection(GlobalShortcuts& shortcuts, QWidget* parent = nullptr);

    // By shortcut name ("pasteLastTranscription").
    ShortcutRecorder* recorder(const QString& name) const;
};
