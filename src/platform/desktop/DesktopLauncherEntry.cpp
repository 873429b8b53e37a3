#include "platform/desktop/DesktopLauncherEntry.h"

#include "platform/base/Logging.h"
#include "platform/base/QuelvoxProgram.h"
#include "platform/desktop/LoginItem.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QUELVOX_LOGGING_CATEGORY(lcDesktopEntry, "DesktopLauncherEntry")

namespace {

// D-Bus service files split Exec like a shell: single quotes keep a path with spaces whole.
QString shellQuoted(const QString& program) {
    QString quoted = program;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool writeIfChanged(const QString& path, const QByteArray& content) {
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content) {
        return true;
    }
    current.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        qCWarning(lcDesktopEntry) << "could not write" << path;
        return false;
    }
    return true;
}

}  // namespace

DesktopLauncherEntry::DesktopLauncherEntry(QString dataHome, QString program)
    : m_dataHome(std::move(dataHome)), m_program(std::move(program)) {
    if (m_dataHome.isEmpty()) {
        m_dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }
    if (m_program.isEmpty()) {
        m_program = QuelvoxProgram::path();
    }
}

QString DesktopLauncherEntry::desktopFilePath() const {
    return m_dataHome + QStringLiteral("/applications/") + kApplicationId + QStringLiteral(".desktop");
}

QString DesktopLauncherEntry::serviceFilePath() const {
    return m_dataHome + QStringLiteral("/dbus-1/services/") + kApplicationId + QStringLiteral(".service");
}

QString DesktopLauncherEntry::iconFilePath(int size) const {
    const QString folder = size == 0 ? QStringLiteral("scalable") : QStringLiteral("%1x%1").arg(size);
    return m_dataHome + QStringLiteral("/icons/hicolor/%1/apps/").arg(folder) + kApplicationId +
           (size == 0 ? QStringLiteral(".svg") : QStringLiteral(".png"));
}

QString DesktopLauncherEntry::desktopEntryText() const {
    const QString exec = LoginItem::execValue(m_program);
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Quelvox\n"
               "Comment=Hold-to-talk dictation\n"
               "Exec=%1\n"
               "Icon=%2\n"
               "Terminal=false\n"
               "Categories=Utility;Accessibility;\n"
               "DBusActivatable=true\n"
               "Actions=%3;\n"
               "\n"
               "[Desktop Action %3]\n"
               "Name=%4\n"
               "Exec=%1 %5\n")
        .arg(exec, kApplicationId, kAddSelectionAction, kAddSelectionTitle, kAddSelectionArgument);
}

QString DesktopLauncherEntry::serviceText() const {
    return QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(kApplicationId, shellQuoted(m_program));
}

bool DesktopLauncherEntry::install(const Icon& icon) const {
    bool written = writeIfChanged(desktopFilePath(), desktopEntryText().toUtf8());
    written = writeIfChanged(serviceFilePath(), serviceText().toUtf8()) && written;
    if (!icon.svg.isEmpty()) {
        written = writeIfChanged(iconFilePath(0), icon.svg) && written;
    }
    if (icon.render) {
        for (const int size : kIconSizes) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            written = icon.render(size).save(&buffer, "PNG") && writeIfChanged(iconFilePath(size), png) && written;
        }
    }
    return written;
}
