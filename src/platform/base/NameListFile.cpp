#include "platform/base/NameListFile.h"

#include "platform/base/FreeName.h"
#include "platform/base/Logging.h"
#include "platform/base/RegularFile.h"
#include "platform/base/TemporaryName.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include <fcntl.h>

QUELVOX_LOGGING_CATEGORY(lcNameListFile, "NameListFile")

namespace {

// A name as the file system allows one; the sound server's names are narrower still.
constexpr qsizetype kLongestName = 255;

QString systemError(int code) {
    return QString::fromStdString(std::error_code(code, std::generic_category()).message());
}

bool isValidName(const QString& name) {
    if (name.isEmpty() || name.toUtf8().size() > kLongestName || name.contains(u'/')) {
        return false;
    }
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

}  // namespace

NameListFile::NameListFile(QString path) : m_path(std::move(path)) {
    removeUnfinishedWrites();
    read();
}

void NameListFile::removeUnfinishedWrites() const {
    const QFileInfo list(m_path);
    const QDir folder = list.absoluteDir();
    const QStringList found = folder.entryList({list.fileName() + QStringLiteral("-??????")},
                                               QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : found) {
        const QString path = folder.filePath(name);
        if (isTemporaryNameFor(name, list.fileName()) &&
            RegularFile::check(path, RegularFile::Links::refused) == RegularFile::Problem::none) {
            QFile::remove(path);
        }
    }
}

void NameListFile::read() {
    if (const int lookup = FreeName::lookUp(m_path); lookup != 0) {
        if (lookup != ENOENT) {
            cannotBeLookedAt(lookup);
        }
        return;  // nothing under way
    }
    // A pipe would block the reading, and a link or a second name may stand for anything.
    const RegularFile file = RegularFile::open(m_path, O_RDONLY, RegularFile::Links::refused);
    if (!file.isOpen()) {
        keepAside(file.problem() == RegularFile::Problem::openFailed
                      ? QStringLiteral("it cannot be opened (%1)").arg(systemError(file.error()))
                      : RegularFile::describe(file.problem()));
        return;
    }
    QFile reader;
    if (!reader.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        keepAside(QStringLiteral("it cannot be read (%1)").arg(reader.errorString()));
        return;
    }
    if (reader.size() > kLargestFile) {
        keepAside(QStringLiteral("%1 bytes, far more than it ever holds").arg(reader.size()));
        return;
    }
    const QByteArray bytes = reader.readAll();
    if (reader.error() != QFileDevice::NoError) {
        keepAside(QStringLiteral("it cannot be read (%1)").arg(reader.errorString()));
        return;
    }
    // Written whole or not at all: an empty file, or one whose last line is cut, was not written by us.
    if (bytes.isEmpty() || !bytes.endsWith('\n')) {
        keepAside(QStringLiteral("it is empty or cut short"));
        return;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        keepAside(QStringLiteral("it is not text"));
        return;
    }
    QSet<QString> names;
    for (const QStringView line : QStringView(text).chopped(1).split(u'\n')) {
        if (!isValidName(line.toString())) {
            keepAside(QStringLiteral("it holds a line that is no name"));
            return;
        }
        names.insert(line.toString());
    }
    m_names = std::move(names);
}

void NameListFile::cannotBeLookedAt(int error) {
    // Not the file's fault but its folder's (no permission, a file or a loop of links on the way, a path
    // too long): there is nothing to keep aside, and whatever the file holds may still be there.
    m_mayWrite = false;
    m_setAside = SetAside{QStringLiteral("its folder cannot be looked into (%1)").arg(systemError(error)), QString()};
    qCWarning(lcNameListFile).noquote() << QStringLiteral(
                                               "%1 cannot be looked at (%2); nothing is written there this run")
                                               .arg(m_path, systemError(error));
}

void NameListFile::keepAside(const QString& reason) {
    const FreeName::Found aside =
        FreeName::beside(m_path + QStringLiteral(".unusable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // The name itself moves, whatever it is: a link is not followed, a folder goes with what it holds.
    if (!aside.name.isEmpty() &&
        std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside.name).constData()) == 0) {
        m_setAside = SetAside{reason, aside.name};
        qCWarning(lcNameListFile).noquote() << QStringLiteral("%1 is unusable (%2); kept it as %3")
                                                   .arg(m_path, reason, QFileInfo(aside.name).fileName());
        return;
    }
    const int error = aside.name.isEmpty() ? aside.error : errno;
    m_mayWrite = false;
    m_setAside = SetAside{reason, QString()};
    qCWarning(lcNameListFile).noquote()
        << QStringLiteral("%1 is unusable (%2) and could not be kept aside (%3); it is left as it is this run")
               .arg(m_path, reason, systemError(error));
}

bool NameListFile::insert(const QString& name) {
    if (!isValidName(name)) {
        return false;
    }
    if (m_names.contains(name)) {
        return true;
    }
    m_names.insert(name);
    return write();
}

bool NameListFile::remove(const QString& name) {
    if (!m_names.remove(name)) {
        return true;
    }
    return write();
}

bool NameListFile::retainOnly(const QSet<QString>& names) {
    const QSet<QString> kept = m_names & names;
    if (kept == m_names) {
        return true;
    }
    m_names = kept;
    return write();
}

bool NameListFile::write() {
    if (!m_mayWrite) {
        return false;
    }
    if (m_names.isEmpty()) {
        return QFile::remove(m_path) || FreeName::lookUp(m_path) == ENOENT;
    }
    QByteArray text;
    for (const QString& name : std::as_const(m_names)) {
        text += name.toUtf8() + '\n';
    }
    QTemporaryFile temporary(m_path + QStringLiteral("-XXXXXX"));
    if (!temporary.open() || temporary.write(text) != text.size() || !temporary.flush() ||
        std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(m_path).constData()) != 0) {
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}
