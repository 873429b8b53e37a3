#include "controller/RecordingJournal.h"

#include "platform/base/Logging.h"

#include <QFileInfo>

QUELVOX_LOGGING_CATEGORY(lcRecordingJournal, "TranscriptionState")

namespace {

QString nameOf(const QString& recording) {
    return QFileInfo(recording).fileName();
}

}  // namespace

RecordingJournal::RecordingJournal(const QString& folder) : m_list(folder + u'/' + QString::fromLatin1(kFileName)) {
    if (m_list.setAside()) {
        stored(m_list.insert(QString::fromLatin1(kEarlierListLost)));
    }
}

bool RecordingJournal::wasUnusable() const {
    return m_list.setAside().has_value() || m_list.contains(QString::fromLatin1(kEarlierListLost));
}

void RecordingJournal::add(const QString& recording) {
    stored(m_list.insert(nameOf(recording)));
}

void RecordingJournal::remove(const QString& recording) {
    stored(m_list.remove(nameOf(recording)));
}

bool RecordingJournal::contains(const QString& recording) const {
    return m_list.contains(nameOf(recording));
}

void RecordingJournal::retainOnly(const QSet<QString>& fileNames) {
    stored(m_list.retainOnly(fileNames));
}

void RecordingJournal::stored(bool written) const {
    if (!written) {
        qCWarning(lcRecordingJournal) << "The list of recordings under way could not be written";
    }
}
