#pragma once

#include <QString>

#include <optional>

class UserDefaults;

// What the user is told when their settings file could not be read at start: that Quelvox uses its
// default settings, that nothing was deleted, and where the file is now. Without it a user whose
// settings were lost meets the first-run wizard with no idea why.
struct SettingsNotice {
    QString title;
    QString text;
    // The unreadable file where it now lies, for "Show in file manager".
    QString keptAsidePath;

    // Nothing when the settings file was read as usual (or did not exist yet).
    static std::optional<SettingsNotice> about(const UserDefaults& defaults);
    // For the settings file `settingsFile` that was kept as `keptAsPath` (empty: left where it was).
    static SettingsNotice of(const QString& settingsFile, const QString& keptAsPath);
};
