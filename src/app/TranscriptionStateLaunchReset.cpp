// The launch reset: a clean idle controller, statistics seeded from history, storage trimmed.
#include "app/DictationPeers.h"
#include "app/Transcription.h"
#include "app/TranscriptionState.h"
#include "audio/Recorder.h"
#include "cleanup/WordReplacementService.h"
#include "platform/Clock.h"
#include "platform/FetchDescriptor.h"
#include "platform/Logging.h"
#include "platform/ModelContext.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

QUELVOX_LOGGING_CATEGORY(lcTranscriptionState, "TranscriptionState")

namespace {

constexpr qint64 kStatisticsFetchLimit = 10000;
constexpr qint64 kOrphanAgeSeconds = 86400;
constexpr qint64 kStalePendingAgeSeconds = 3600;
constexpr qint64 kStalePendingLimit = 100;
constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kRetentionLimit = 500;

const QString kRetentionKey = QStringLiteral("TranscriptionRetentionDays");
const QString kKeepMicReadyKey = QStringLiteral("KeepMicReady");

std::optional<QString> localPathOf(const std::optional<QString>& urlText) {
    if (!urlText) {
        return std::nullopt;
    }
    const QUrl url(*urlText);
    if (!url.isValid() || !url.isLocalFile()) {
        return std::nullopt;
    }
    return QFileInfo(url.toLocalFile()).absoluteFilePath();
}

// When the file came to be. Many Linux file systems keep no birth time, and a copied or restored
// file may carry an older modification time than its birth: the earlier of the two counts.
std::optional<QDateTime> creationTime(const QFileInfo& file) {
    const QDateTime born = file.birthTime();
    const QDateTime modified = file.lastModified();
    if (born.isValid() && modified.isValid()) {
        return std::min(born, modified);
    }
    if (born.isValid()) {
        return born;
    }
    if (modified.isValid()) {
        return modified;
    }
    return std::nullopt;
}

}  // namespace

QCoro::Task<> TranscriptionState::resetOnLaunch() {
    // The reset waits for the main window's first showing, while the hotkeys are armed on a timer of
    // their own: on a busy desktop the user may already be dictating. That dictation is this run's own,
    // not state left from an earlier one, and ending it here would lose what is being said.
    if (m_recordingState != RecordingState::idle || m_isMiniRecorderVisible) {
        qCInfo(lcTranscriptionState).noquote()
            << "Launch reset leaves the dictation begun meanwhile alone, state" << recordingStateName(m_recordingState);
    } else {
        qCInfo(lcTranscriptionState) << "Resetting recording state on launch";
        m_recorder->stopRecording();
        hideRecorderPanels();
        setMiniRecorderVisible(false);
        setShouldCancelRecording(false);
        m_miniRecorderError.reset();
        Q_EMIT miniRecorderErrorChanged();
        setRecordingState(RecordingState::idle);
    }

    const auto complete = m_modelContext.fetch<Transcription>(
        {.predicate = Predicate::equal(QStringLiteral("transcriptionStatus"),
                                       transcriptionStatusText(TranscriptionStatus::complete)),
         .limit = kStatisticsFetchLimit});
    if (complete.ok()) {
        QList<Transcription*> entries(complete.value().begin(), complete.value().end());
        m_peers.bootstrapStatistics(entries);
    }

    cleanupOrphanedRecordings();
    WordReplacementService::shared().migrateShortcutTriggers(m_modelContext);

    if (m_defaults.boolValue(kKeepMicReadyKey, false) &&
        m_peers.microphonePermission() == MicrophonePermission::authorized) {
        m_recorder->enterStandby();
    }
    co_return;
}

void TranscriptionState::cleanupOrphanedRecordings() {
    stageOrphanedFiles();
    stageStalePending();
    stageRetention();
}

void TranscriptionState::stageOrphanedFiles() {
    const QDir folder(m_recordingsDirectory);
    if (!folder.exists()) {
        return;
    }
    const auto entries = m_modelContext.fetch<Transcription>({});
    if (!entries.ok()) {
        // Without the list no file can be known to be unreferenced.
        qCCritical(lcTranscriptionState) << "Failed to clean orphaned recordings: the history cannot be read";
        return;
    }
    QSet<QString> referenced;
    for (const Transcription* entry : entries.value()) {
        if (const auto path = localPathOf(entry->audioFileURL())) {
            referenced.insert(*path);
        }
    }
    if (!QFileInfo(m_recordingsDirectory).isReadable()) {
        qCCritical(lcTranscriptionState) << "Failed to clean orphaned recordings: the folder cannot be listed";
        return;
    }
    const QDateTime cutoff = m_clock.wallNow().addSecs(-kOrphanAgeSeconds);
    const QFileInfoList files =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        const QString suffix = file.suffix();
        if (suffix != QStringLiteral("wav") && suffix != QStringLiteral("m4a")) {
            continue;
        }
        if (referenced.contains(file.absoluteFilePath())) {
            continue;
        }
        const std::optional<QDateTime> created = creationTime(file);
        if (!created || *created >= cutoff) {
            continue;
        }
        QFile::remove(file.absoluteFilePath());
        qCInfo(lcTranscriptionState).noquote() << "Cleaned up orphaned recording:" << file.fileName();
    }
}

void TranscriptionState::deleteEntriesWithAudio(const QList<Transcription*>& entries) {
    // Only our own recordings are ever deleted: an entry may name any path (an imported or edited
    // store), and the cleanup must never reach outside the recordings folder.
    const QString recordings = QFileInfo(m_recordingsDirectory).canonicalFilePath();
    for (Transcription* entry : entries) {
        if (const auto path = localPathOf(entry->audioFileURL())) {
            const QString canonical = QFileInfo(*path).canonicalFilePath();
            const QFileInfo resolved(canonical);
            if (!canonical.isEmpty() && !recordings.isEmpty() && resolved.absolutePath() == recordings) {
                QFile::remove(canonical);
            }
        }
        m_modelContext.remove(entry);
    }
}

void TranscriptionState::stageStalePending() {
    const QDateTime cutoff = m_clock.wallNow().addSecs(-kStalePendingAgeSeconds);
    const auto stale = m_modelContext.fetch<Transcription>(
        {.predicate = Predicate::equal(QStringLiteral("transcriptionStatus"),
                                       transcriptionStatusText(TranscriptionStatus::pending)) &&
                      Predicate::compare(QStringLiteral("timestamp"), Predicate::Comparison::less, cutoff),
         .limit = kStalePendingLimit});
    if (!stale.ok() || stale.value().empty()) {
        return;
    }
    deleteEntriesWithAudio(QList<Transcription*>(stale.value().begin(), stale.value().end()));
    saveContext("stale pending cleanup");
    qCInfo(lcTranscriptionState).noquote()
        << QStringLiteral("Cleaned up %1 stale pending transcription(s)").arg(stale.value().size());
}

void TranscriptionState::stageRetention() {
    const qint64 days = m_defaults.integer(kRetentionKey, 7);
    if (days < 1) {
        return;
    }
    const QDateTime cutoff = m_clock.wallNow().addSecs(-days * kSecondsPerDay);
    const auto old = m_modelContext.fetch<Transcription>(
        {.predicate = Predicate::compare(QStringLiteral("timestamp"), Predicate::Comparison::less, cutoff),
         .limit = kRetentionLimit});
    if (!old.ok() || old.value().empty()) {
        return;
    }
    deleteEntriesWithAudio(QList<Transcription*>(old.value().begin(), old.value().end()));
    saveContext("retention cleanup");
    qCInfo(lcTranscriptionState).noquote()
        << QStringLiteral("Retention cleanup: deleted %1 transcription(s) older than %2 days")
               .arg(old.value().size())
               .arg(days);
}
