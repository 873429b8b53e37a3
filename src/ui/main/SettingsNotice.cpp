#include "ui/main/SettingsNotice.h"

#include "platform/base/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

std::optional<SettingsNotice> SettingsNotice::about(const UserDefaults& defaults) {
    const std::optional<UserDefaults::SetAside> setAside = defaults.setAside();
    if (!setAside) {
        return std::nullopt;
    }
    return of(defaults.filePath(), setAside->keptAsPath);
}

SettingsNotice SettingsNotice::of(const QString& settingsFile, const QString& keptAsPath) {
    SettingsNotice notice;
    notice.title = QStringLiteral("Quelvox could not read your settings");
    const QFileInfo file(settingsFile);
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    if (keptAsPath.isEmpty()) {
        // It stays where it is, untouched, and nothing this run changes is written over it.
        notice.keptAsidePath = file.absoluteFilePath();
        notice.text = QStringLiteral("Your settings file \u201C%1\u201D in %2 could not be read, so Quelvox uses its "
                                     "default settings. The file has not been changed, and changes to your settings "
                                     "are kept only until you quit Quelvox.")
                          .arg(file.fileName(), folder);
        return notice;
    }
    const QFileInfo kept(keptAsPath);
    notice.keptAsidePath = kept.absoluteFilePath();
    notice.text = QStringLiteral("Your settings file could not be read, so Quelvox starts with its default settings. "
                                 "Nothing was deleted: the file is kept as \u201C%1\u201D in %2.")
                      .arg(kept.fileName(), QDir::toNativeSeparators(kept.absolutePath()));
    return notice;
}
