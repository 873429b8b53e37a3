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
    // The defaults leave the setup guide unfinished: it opens with the window.
    const QString anew = QStringLiteral(
        "Your settings are back to their defaults, and the setup guide will help you set Quelvox up "
        "again.\n\n");
    const QFileInfo file(settingsFile);
    if (keptAsPath.isEmpty()) {
        // It stays where it is, untouched, and nothing this run changes is written over it.
        notice.keptAsidePath = file.absoluteFilePath();
        notice.text =
            anew + NoticeFolder::after(QStringLiteral("Your settings file \u201C%1\u201D has not been changed, and "
                                                      "changes to your settings are kept only until you quit "
                                                      "Quelvox. It is in")
                                           .arg(file.fileName()),
                                       QDir::toNativeSeparators(file.absolutePath()));
        return notice;
    }
    const QFileInfo kept(keptAsPath);
    notice.keptAsidePath = kept.absoluteFilePath();
    notice.text =
        anew + NoticeFolder::after(
                   // In the title's words: the name Quelvox gave the file says "corrupt", this does not
                   // call it a second thing.
                   QStringLiteral("The file Quelvox could not read is kept, unchanged, as \u201C%1\u201D in")
                       .arg(kept.fileName()),
                   QDir::toNativeSeparators(kept.absolutePath()));
    return notice;
}
