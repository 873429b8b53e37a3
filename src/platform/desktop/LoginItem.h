#pragma once

#include <QString>

// Launch at login, as an XDG autostart entry ("com.quelvox.app.desktop" in $XDG_CONFIG_HOME/autostart)
// that starts this program. Desktops that follow the XDG autostart convention honour it.
class LoginItem {
public:
    // `autostartFolder` and `program` default to the user's autostart folder and this executable.
    explicit LoginItem(QString autostartFolder = defaultAutostartFolder(), QString program = {});

    static QString defaultAutostartFolder();

    bool isEnabled() const;
    // Returns false when the entry could not be written or removed.
    bool setEnabled(bool enabled);

    QString entryPath() const;

    // The program as an Exec value: quoted and escaped as desktop entries require, so a path with
    // spaces or quotes starts exactly this program.
    static QString execValue(const QString& program);

private:
    QString m_folder;
    QString m_program;
};
