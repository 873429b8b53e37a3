#pragma once

#include "platform/desktop/RunningApplication.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <optional>

// The desktop files of the installed applications ($XDG_DATA_HOME and $XDG_DATA_DIRS "applications"),
// looked up by id and by the WM_CLASS of a window. Read on first use and again when a lookup misses and
// a folder changed since.
class DesktopEntries {
public:
    // `folders` empty: the standard application folders, most important first.
    explicit DesktopEntries(QStringList folders = {});

    // The application of a desktop-file id ("org.gnome.Terminal"; ".desktop" may be given or not).
    std::optional<InstalledApplication> byId(const QString& id);
    // The application whose windows carry this WM_CLASS: its StartupWMClass, else an id or program
    // name equal to either half (letter case aside).
    std::optional<InstalledApplication> byWindowClass(const QString& instanceName, const QString& className);
    // The application whose Exec starts this executable (its file name), else whose id it is.
    std::optional<InstalledApplication> byProgram(const QString& executable);

    // The text of a key of the [Desktop Entry] group, the one for the current language when there is one.
    static QString value(const QString& desktopFile, const QString& key);

private:
    struct Entry {
        QString id;
        QString path;
        QString name;
        QString icon;
        QString startupWMClass;
        QString program;  // the executable's file name from Exec
    };

    void scanIfChanged();
    void scan();
    static std::optional<Entry> read(const QString& id, const QString& path);
    static InstalledApplication applicationOf(const Entry& entry);
    std::optional<InstalledApplication> match(const QString& instanceName, const QString& className) const;

    QStringList m_folders;
    QHash<QString, Entry> m_entries;  // by id; the first folder wins
    QHash<QString, QDateTime> m_folderTimes;
    bool m_scanned = false;
};
