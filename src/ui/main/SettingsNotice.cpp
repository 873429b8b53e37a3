#include "ui/main/SettingsNotice.h"

#include "ui/main/NoticeFolder.h"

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
        notice.text = NoticeFolder::after(
            QStringLiteral("Quelvox uses its default settings. Your settings file \u201C%1\u201D has not been changed, "
                           "and changes to your settings are kept only until you quit Quelvox. The file is in this "
                           "folder:")
                .arg(file.fileName()),
            folder);
        return notice;
    }
    const QFileInfo kept(keptAsPath);
    notice.keptAsidePath = kept.absoluteFilePath();
    notice.text = NoticeFolder::after(QStringLiteral("Quelvox starts with its default settings. Nothing was deleted: "
                                                     "the file it could not read is kept as \u201C%1\u201D in this "
                                                     "folder:")
                                          .arg(kept.fileName()),
                                      QDir::toNativeSeparators(kept.absolutePath()));
    return notice;
}
