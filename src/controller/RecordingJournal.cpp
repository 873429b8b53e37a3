#include "controller/RecordingJournal.h"

#include "platform/base/Logging.h"
#include "platform/base/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

QUELVOX_LOGGING_CATEGORY(lcRecordingJournal, "TranscriptionState")

namespace {

// Far more than any run leaves listed: a file beyond it is not our list, and is not read.
constexpr qint64 kLargestList = 1 << 20;

QString nameOf(const QString& recording) {
    return QFileInfo(recording).fileName();
}

}  // namespace

RecordingJournal::RecordingJournal(QString folder) : m_folder(std::move(folder)) {
    // A pipe or a link in its place is nothing we wrote: it is neither read (a pipe would block) nor trusted.
    const RegularFile file =
        RegularFile::open(m_folder + u'/' + QString::fromLatin1(kFileName), O_RDONLY, RegularFile::Links::refused);
    if (!file.isOpen()) {
        return;
    }
    QFile reader;
    if (!reader.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) ||
        reader.size() > kLargestList) {
        return;
    }
    const QString text = QString::fromUtf8(reader.readAll());
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // One file name a line: anything with a folder in it was not written by this list.
        if (!line.contains(u'/')) {
            m_names.insert(line);
        }
    }
}

void RecordingJournal::add(const QString& recording) {
    const QString name = nameOf(recording);
    if (!m_names.contains(name)) {
        m_names.insert(name);
        write();
    }
}

void RecordingJournal::remove(const QString& recording) {
    if (m_names.remove(nameOf(recording))) {
        write();
    }
}

bool RecordingJournal::contains(const QString& recording) const {
    return m_names.contains(nameOf(recording));
}

void RecordingJournal::retainOnly(const QSet<QString>& fileNames) {
    const QSet<QString> kept = m_names & fileNames;
    if (kept != m_names) {
        m_names = kept;
        write();
    }
}

void RecordingJournal::write() const {
    const QString path = m_folder + u'/' + QString::fromLatin1(kFileName);
    if (m_names.isEmpty()) {
        // Nothing under way: no file at all, so the folder holds only recordings at rest.
        if (!QFile::remove(path) && QFileInfo::exists(path)) {
            qCWarning(lcRecordingJournal) << "The list of recordings under way could not be emptied";
        }
        return;
    }
    QByteArray text;
    for (const QString& name : m_names) {
        text += name.toUtf8() + '\n';
    }
    QTemporaryFile temporary(path + QStringLiteral("-XXXXXX"));
    if (!temporary.open() || temporary.write(text) != text.size() || !temporary.flush() ||
        std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        qCWarning(lcRecordingJournal) << "The list of recordings under way could not be written";
        return;
    }
    temporary.setAutoRemove(false);
}
