#pragma once

#include "ui/settings/SettingsSection.h"

class SettingsToggleRow;
class UserDefaults;

// The four switches of the steps that run after recognition: paragraph formatting, filler-word removal,
// the space after a paste and learning from the user's corrections.
class TextCleanupSection : public SettingsSection {
    Q_OBJECT

public:
    explicit TextCleanupSection(UserDefaults& defaults, QWidget* parent = nullptr);

    // By its key: "IsTextFormattingEnabled", "RemoveFillerWords", "AppendTrailingSpace", "AutoLearnCorrections".
    SettingsToggleRow* row(const QString& key) const;
};
