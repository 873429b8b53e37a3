#include "platform/desktop/LoginItem.h"

#include "platform/base/Logging.h"
#include "platform/base/QuelvoxProgram.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

QUELVOX_LOGGING_CATEGORY(lcLoginItem, "LoginItem")

namespace {
const QString kEntryName = QStringLiteral("com.quelvox.app.desktop");
}

LoginItem::LoginItem(QString autostartFolder, QString program)
    : m_folder(std::move(autostartFolder)), m_program(std::move(program)) {}

QString LoginItem::defaultAutostartFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString LoginItem::entryPath() const {
    return QDir(m_folder).filePath(kEntryName);
}

bool LoginItem::isEnabled() const {
    QFile entry(entryPath());
    if (!entry.open(QIODevice::ReadOnly)) {
        return false;
    }
    // A user who set Hidden=true in their desktop's startup settings has turned it off.
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.trimmed() == "Hidden=true" || line.trimmed() == "X-GNOME-Autostart-enabled=false") {
            return false;
        }
    }
    return true;
}

QString LoginItem::execValue(const QString& program) {
    // Desktop entry quoting: the argument goes in double quotes, with ", `, $ and \ escaped by a
    // backslash; the whole value is then escaped once more as a string (\\ for \).
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A literal % would start a field code.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

bool LoginItem::setEnabled(bool enabled) {
    if (!enabled) {
        if (QFile::exists(entryPath()) && !QFile::remove(entryPath())) {
            qCWarning(lcLoginItem) << "cannot remove the autostart entry" << entryPath();
            return false;
        }
        return true;
    }
    const QString program = m_program.isEmpty() ? QuelvoxProgram::path() : m_program;
    // A line break in the path would end the Exec line and let the rest of the path add lines of its own.
    const bool hasControl = std::any_of(program.begin(), program.end(), [](QChar c) { return c.unicode() < 0x20; });
    if (program.isEmpty() || hasControl) {
        qCWarning(lcLoginItem) << "refusing an autostart entry for an unusable program path";
        return false;
    }
    if (!QDir().mkpath(m_folder)) {
        qCWarning(lcLoginItem) << "cannot create the autostart folder" << m_folder;
        return false;
    }
    QSaveFile entry(entryPath());
    if (!entry.open(QIODevice::WriteOnly)) {
        qCWarning(lcLoginItem) << "cannot write the autostart entry" << entryPath() << entry.errorString();
        return false;
    }
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Quelvox\n"
                             "Comment=Hold-to-talk dictation\n"
                             "Exec=%1\n"
                             "Icon=com.quelvox.app\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n")
                             .arg(execValue(program));
    entry.write(text.toUtf8());
    if (!entry.commit()) {
        qCWarning(lcLoginItem) << "cannot write the autostart entry" << entryPath() << entry.errorString();
        return false;
    }
    return true;
}
