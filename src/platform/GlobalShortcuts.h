#pragma once

#include <QKeySequence>
#include <QString>

#include <optional>

class UserDefaults;

// Named global shortcuts ("toggleMiniRecorder", "openHistoryWindow", ...) as the user recorded them,
// kept in the settings under "KeyboardShortcuts_<name>" in Qt's portable key text ("Alt+/").
class GlobalShortcuts {
public:
    explicit GlobalShortcuts(UserDefaults& defaults);

    // Nothing when the name has no shortcut or what is stored is not one key combination.
    std::optional<QKeySequence> shortcut(const QString& name) const;
    void setShortcut(const QString& name, const std::optional<QKeySequence>& shortcut);

    static QString settingsKey(const QString& name);

private:
    UserDefaults& m_defaults;
};
