#include "platform/desktop/DesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// Desktop files are small; anything larger is not one.
constexpr qint64 kMaxDesktopFileBytes = 256 * 1024;

QHash<QString, QString> entryGroup(const QString& path) {
    QHash<QString, QString> values;
    QFile file(path);
    if (file.size() > kMaxDesktopFileBytes || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return values;
    }
    QTextStream stream(&file);
    bool inEntry = false;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0) {
            values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return values;
}

QString localized(const QHash<QString, QString>& values, const QString& key) {
    const QLocale locale;
    const QString full = locale.name();                             // de_AT
    const QString language = full.section(QLatin1Char('_'), 0, 0);  // de
    for (const QString& variant : {full, language}) {
        const QString value = values.value(key + QLatin1Char('[') + variant + QLatin1Char(']'));
        if (!value.isEmpty()) {
            return value;
        }
    }
    return values.value(key);
}

QString programOf(const QString& exec) {
    QString first = exec.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    first.remove(QLatin1Char('"'));
    return QFileInfo(first).fileName();
}

QIcon iconNamed(const QString& icon) {
    if (icon.isEmpty()) {
        return {};
    }
    if (QDir::isAbsolutePath(icon)) {
        return QFileInfo::exists(icon) ? QIcon(icon) : QIcon();
    }
    return QIcon::fromTheme(icon);
}

}  // namespace

DesktopEntries::DesktopEntries(QStringList folders) : m_folders(std::move(folders)) {
    if (m_folders.isEmpty()) {
        m_folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    }
}

QString DesktopEntries::value(const QString& desktopFile, const QString& key) {
    return localized(entryGroup(desktopFile), key);
}

std::optional<DesktopEntries::Entry> DesktopEntries::read(const QString& id, const QString& path) {
    const QHash<QString, QString> values = entryGroup(path);
    if (values.value(QStringLiteral("Type")) != QLatin1String("Application") ||
        values.value(QStringLiteral("Hidden")) == QLatin1String("true")) {
        return std::nullopt;
    }
    return Entry{id,
                 path,
                 localized(values, QStringLiteral("Name")),
                 values.value(QStringLiteral("Icon")),
                 values.value(QStringLiteral("StartupWMClass")),
                 programOf(values.value(QStringLiteral("Exec")))};
}

void DesktopEntries::scan() {
    m_entries.clear();
    m_folderTimes.clear();
    for (const QString& folder : std::as_const(m_folders)) {
        const QFileInfo info(folder);
        m_folderTimes.insert(folder, info.exists() ? info.lastModified() : QDateTime());
        if (!info.isDir()) {
            continue;
        }
        const QDir root(folder);
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The id of "applications/kde/konsole.desktop" is "kde-konsole".
            QString id = root.relativeFilePath(path);
            id.chop(8);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (m_entries.contains(id)) {
                continue;  // an earlier folder overrides
            }
            if (const std::optional<Entry> entry = read(id, path)) {
                m_entries.insert(id, *entry);
            }
        }
    }
    m_scanned = true;
}

void DesktopEntries::scanIfChanged() {
    if (!m_scanned) {
        scan();
        return;
    }
    for (const QString& folder : std::as_const(m_folders)) {
        const QFileInfo info(folder);
        if ((info.exists() ? info.lastModified() : QDateTime()) != m_folderTimes.value(folder)) {
            scan();
            return;
        }
    }
}

InstalledApplication DesktopEntries::applicationOf(const Entry& entry) {
    return {entry.id, entry.name.isEmpty() ? entry.id : entry.name, iconNamed(entry.icon), entry.path};
}

std::optional<InstalledApplication> DesktopEntries::byId(const QString& id) {
    QString key = id;
    if (key.endsWith(QLatin1String(".desktop"))) {
        key.chop(8);
    }
    if (key.isEmpty()) {
        return std::nullopt;
    }
    if (!m_scanned || !m_entries.contains(key)) {
        scanIfChanged();
    }
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend()) {
        return std::nullopt;
    }
    return applicationOf(found.value());
}

std::optional<InstalledApplication> DesktopEntries::match(const QString& instanceName, const QString& className) const {
    const auto equal = [](const QString& a, const QString& b) {
        return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
    };
    for (const QString& want : {className, instanceName}) {
        for (const Entry& entry : m_entries) {
            if (equal(entry.startupWMClass, want)) {
                return applicationOf(entry);
            }
        }
    }
    for (const QString& want : {instanceName, className}) {
        for (const Entry& entry : m_entries) {
            if (equal(entry.id, want) || equal(entry.program, want)) {
                return applicationOf(entry);
            }
        }
    }
    return std::nullopt;
}

std::optional<InstalledApplication> DesktopEntries::byWindowClass(const QString& instanceName,
                                                                  const QString& className) {
    scanIfChanged();
    if (std::optional<InstalledApplication> found = match(instanceName, className)) {
        return found;
    }
    return std::nullopt;
}

std::optional<InstalledApplication> DesktopEntries::byProgram(const QString& executable) {
    if (executable.isEmpty()) {
        return std::nullopt;
    }
    scanIfChanged();
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.program == executable) {
            return applicationOf(entry);
        }
    }
    if (const auto found = m_entries.constFind(executable); found != m_entries.cend()) {
        return applicationOf(found.value());
    }
    return std::nullopt;
}
