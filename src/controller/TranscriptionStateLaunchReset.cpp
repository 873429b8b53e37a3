// The launch reset: a clean idle controller, statistics seeded from history, storage trimmed.
#include "audio/AudioFileConverter.h"
#include "audio/Recorder.h"
#include "audio/WavFileRepair.h"
#include "cleanup/WordReplacementService.h"
#include "controller/DictationPeers.h"
#include "controller/TranscriptionState.h"
#include "core/AppNotifications.h"
#include "core/RecordingFiles.h"
#include "core/SettingsKeys.h"
#include "core/Transcription.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RegularFile.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/FetchDescriptor.h"
#include "platform/store/ModelContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <utility>

QUELVOX_LOGGING_CATEGORY(lcLaunchReset, "TranscriptionState")

namespace {

constexpr qint64 kStatisticsFetchLimit = 10000;
constexpr qint64 kOrphanAgeSeconds = 86400;
constexpr qint64 kStalePendingLimit = 100;
constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kRetentionLimit = 500;
// Conversions a crash or a quit left undone, made again per launch, one after the other.
constexpr qint64 kLeftoverConversionLimit = 100;
// A hundred years: longer than any history, short enough that days × seconds stays exact.
constexpr qint64 kMaxRetentionDays = 36500;

const QString kRetentionKey = QStringLiteral("TranscriptionRetentionDays");
// Every failed entry's text has this form, so the history shows it as any other failure.
const QString kInterruptedText =
    QStringLiteral("Transcription Failed: The recording was interrupted before it could be transcribed.");
const QString kLostEntryText =
    QStringLiteral("Transcription Failed: This recording’s entry was lost when the history file was damaged.");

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
    if (m_recordingState != RecordingState::idle || m_isMiniRecorderVisible || m_quietStart) {
        qCInfo(lcLaunchReset).noquote()
            << "Launch reset leaves the dictation begun meanwhile alone, state" << recordingStateName(m_recordingState);
    } else {
        qCInfo(lcLaunchReset) << "Resetting recording state on launch";
        m_recorder->stopRecording();
        hideRecorderPanels();
        setMiniRecorderVisible(false);
        setShouldCancelRecording(false);
        m_miniRecorderError.reset();
        Q_EMIT miniRecorderErrorChanged();
        setRecordingState(RecordingState::idle);
    }

    // Lifetime counts are seeded once: from a history in memory or rebuilt after damage they would be
    // seeded short for good.
    const auto complete = m_modelContext.fetch<Transcription>(
        {.predicate = Predicate::equal(QStringLiteral("transcriptionStatus"),
                                       transcriptionStatusText(TranscriptionStatus::complete)),
         .limit = kStatisticsFetchLimit});
    if (complete.ok() && m_storeMode == DataStoreOpening::Mode::normal) {
        QList<Transcription*> entries(complete.value().begin(), complete.value().end());
        m_peers.bootstrapStatistics(entries);
    }

    cleanupOrphanedRecordings();
    WordReplacementService::shared().migrateShortcutTriggers(m_modelContext);

    if (m_defaults.boolValue(SettingsKeys::keepMicReady, SettingsKeys::boolDefault(SettingsKeys::keepMicReady)) &&
        m_peers.microphonePermission() == MicrophonePermission::authorized) {
        m_recorder->enterStandby();
    }
    co_await convertRecordingsLeftAsWav();
}

void TranscriptionState::cleanupOrphanedRecordings() {
    switch (m_storeMode) {
    case DataStoreOpening::Mode::normal: {
        removeUnfinishedConversions();
        const QList<Transcription*> recovered = stageOrphanedFiles(UnnamedRecordings::deleteWhenOld);
        stageInterruptedPending();
        stageRetention(recovered);
        return;
    }
    case DataStoreOpening::Mode::rebuilt:
        // Entries the damage took still have their recordings here: they come back as entries, which
        // a retry can transcribe again. Nothing is deleted, by age or otherwise.
        qCInfo(lcLaunchReset) << "The history was rebuilt after damage: recordings it does not name are kept";
        removeUnfinishedConversions();
        stageOrphanedFiles(UnnamedRecordings::adopt);
        stageInterruptedPending();
        return;
    case DataStoreOpening::Mode::inMemory:
    case DataStoreOpening::Mode::failed:
        // The history on disk was not read as it is: any recording may belong to it.
        qCInfo(lcLaunchReset) << "The history is kept in memory this run: no recording or entry is cleaned up";
        return;
    }
}

QList<Transcription*> TranscriptionState::stageOrphanedFiles(UnnamedRecordings unnamed) {
    const QDir folder(m_recordingsDirectory);
    if (!folder.exists()) {
        return {};
    }
    const auto entries = m_modelContext.fetch<Transcription>({});
    if (!entries.ok()) {
        // Without the list no file can be known to be unreferenced.
        qCCritical(lcLaunchReset) << "Failed to clean orphaned recordings: the history cannot be read";
        return {};
    }
    const QString recordings = QDir::cleanPath(QFileInfo(m_recordingsDirectory).absoluteFilePath());
    // Recordings are known by their names: a history restored into another home names them by that
    // home's paths, and each such entry is pointed at the file of the same name here.
    QSet<QString> referenced;
    int repointed = 0;
    for (Transcription* entry : entries.value()) {
        const auto path = localPathOf(entry->audioFileURL());
        if (!path) {
            continue;
        }
        const QFileInfo named(*path);
        referenced.insert(named.fileName());
        // The M4A copy of a named WAV was written before its entry was pointed at it: a quit in between
        // leaves the copy nobody names yet, and it is the audio the entry is about to name.
        if (named.suffix() == u"wav") {
            referenced.insert(QFileInfo(AudioFileConverter::destinationFor(named.fileName())).fileName());
        }
        const QString here = recordings + u'/' + named.fileName();
        if (QDir::cleanPath(named.absolutePath()) != recordings &&
            RegularFile::check(here, RegularFile::Links::refused) == RegularFile::Problem::none) {
            entry->setAudioFileURL(QUrl::fromLocalFile(here).toString(QUrl::FullyEncoded));
            ++repointed;
        }
    }
    if (repointed > 0) {
        saveContext("entries pointed at this folder's recordings");
        qCInfo(lcLaunchReset).noquote()
            << QStringLiteral("Pointed %1 entr%2 at the recordings of this folder")
                   .arg(repointed)
                   .arg(repointed == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
    }
    if (!QFileInfo(m_recordingsDirectory).isReadable()) {
        qCCritical(lcLaunchReset) << "Failed to clean orphaned recordings: the folder cannot be listed";
        return {};
    }
    const QDateTime cutoff = m_clock.wallNow().addSecs(-kOrphanAgeSeconds);
    const QFileInfoList files =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    const QSet<QString> inUse = recordingsInUse();
    if (m_journal.wasUnusable()) {
        qCWarning(lcLaunchReset) << "The list of recordings under way was unusable: every recording nobody names "
                                    "is taken back as an interrupted dictation";
    }
    QList<Transcription*> recovered;
    for (const QFileInfo& file : files) {
        const QString suffix = file.suffix();
        if (suffix != QStringLiteral("wav") && suffix != QStringLiteral("m4a")) {
            continue;
        }
        if (referenced.contains(file.fileName()) || inUse.contains(file.fileName())) {
            continue;
        }
        // Whatever is not a plain recording of ours is no recording: a pipe would hang the reading,
        // and a second name of a file elsewhere is not ours to delete or to write.
        if (const auto problem = RegularFile::check(file.absoluteFilePath(), RegularFile::Links::refused);
            problem != RegularFile::Problem::none) {
            qCWarning(lcLaunchReset).noquote()
                << "Skipped" << file.fileName() << "in Recordings -" << RegularFile::describe(problem);
            continue;
        }
        // No recording of ours runs this long: whatever it is, it is neither taken in (reading it for a
        // waveform or a retry could exhaust the memory) nor repaired nor deleted.
        if (const std::optional<double> seconds = recordedSeconds(file.absoluteFilePath());
            seconds && *seconds > RecordingFiles::kLongestRecordingSeconds) {
            qCWarning(lcLaunchReset).noquote()
                << QStringLiteral(
                       "Left %1 in Recordings as it is: %2 h of audio, longer than the %3 h a recording "
                       "may last")
                       .arg(file.fileName())
                       .arg(*seconds / 3600.0, 0, 'f', 1)
                       .arg(RecordingFiles::kLongestRecordingSeconds / 3600.0, 0, 'f', 0);
            continue;
        }
        const std::optional<QDateTime> created = creationTime(file);
        if (unnamed == UnnamedRecordings::adopt) {
            const double seconds = audioLengthSeconds(file.absoluteFilePath());
            recovered << adoptRecording(file.absoluteFilePath(), kLostEntryText, seconds, created);
            qCInfo(lcLaunchReset).noquote()
                << QStringLiteral("Kept recording %1 (%2 s) as an entry").arg(file.fileName()).arg(seconds, 0, 'f', 1);
            continue;
        }
        // A recording still listed as under way was cut off by a crash or a kill before its entry was
        // made: what was spoken goes into the history, to be retried, however long ago (a start may
        // come days later). With the list lost, any WAV nobody names may be such a recording. One too
        // short to hold a word leaves nothing behind, as at the end of a dictation. A WAV not listed
        // was cancelled (its deletion failed) or comes from before the list: it goes by age.
        if (suffix == QStringLiteral("wav") && (m_journal.wasUnusable() || m_journal.contains(file.fileName()))) {
            Transcription* made = nullptr;
            const OrphanOutcome outcome = recoverInterruptedRecording(file, made);
            if (made != nullptr) {
                recovered << made;
            }
            if (outcome != OrphanOutcome::empty) {
                continue;
            }
        } else if (!created || *created >= cutoff) {
            continue;
        }
        QFile::remove(file.absoluteFilePath());
        qCInfo(lcLaunchReset).noquote() << "Cleaned up orphaned recording:" << file.fileName();
    }
    // Every listed recording of an earlier run is now an entry, gone, or left to the age rule.
    m_journal.retainOnly(inUse);
    if (!recovered.isEmpty()) {
        saveContext("recovered recordings");
        for (Transcription* entry : recovered) {
            m_notifications.post(AppNotifications::transcriptionCreated,
                                 QVariant::fromValue(static_cast<QObject*>(entry)));
        }
    }
    return recovered;
}

Transcription* TranscriptionState::adoptRecording(const QString& path, const QString& text, double seconds,
                                                  const std::optional<QDateTime>& created) {
    Transcription* made = m_modelContext.insert(std::make_unique<Transcription>(
        text, seconds, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded), TranscriptionStatus::failed, m_clock));
    if (created) {
        made->setTimestamp(*created);
    }
    return made;
}

TranscriptionState::OrphanOutcome TranscriptionState::recoverInterruptedRecording(const QFileInfo& file,
                                                                                  Transcription*& made) {
    const QString path = file.absoluteFilePath();
    // Recordings are plain files; a link may lead anywhere, and nothing outside is ever written.
    if (file.isSymLink()) {
        return OrphanOutcome::kept;
    }
    // A recording whose M4A copy exists was transcribed: the WAV is a leftover of its conversion.
    if (QFileInfo::exists(file.absolutePath() + u'/' + file.completeBaseName() + QStringLiteral(".m4a"))) {
        return OrphanOutcome::kept;
    }
    // The moment of the last audio, before the repair writes the file.
    const QDateTime lastWritten = file.lastModified();
    WavFileRepair::Inspection found = WavFileRepair::inspect(path);
    switch (found.status) {
    case WavFileRepair::Status::unreadable:
    case WavFileRepair::Status::notWav:
    case WavFileRepair::Status::notAFile:
        // Not a recording we can read: the age rule decides, as for any other file.
        return OrphanOutcome::kept;
    case WavFileRepair::Status::intact:
    case WavFileRepair::Status::sizesDisagree:
        break;
    }
    // As at the end of a dictation, a recording too short to hold a word leaves nothing behind.
    if (found.sampleRate == 0 || static_cast<double>(found.frameCount) / found.sampleRate < kMinimumRecordingSeconds) {
        return OrphanOutcome::empty;
    }
    if (found.status == WavFileRepair::Status::sizesDisagree) {
        if (const auto failed = WavFileRepair::repair(path)) {
            // Left for the age rule: the audio is still there for a later launch or a manual look.
            qCWarning(lcLaunchReset).noquote()
                << "Could not repair interrupted recording" << file.fileName() << ':' << failed->description();
            return OrphanOutcome::kept;
        }
        found = WavFileRepair::inspect(path);
    }
    const double seconds = static_cast<double>(found.frameCount) / found.sampleRate;
    made = adoptRecording(path, kInterruptedText, seconds, lastWritten);
    qCInfo(lcLaunchReset).noquote()
        << QStringLiteral("Recovered interrupted recording: %1 (%2 s)").arg(file.fileName()).arg(seconds, 0, 'f', 1);
    return OrphanOutcome::recovered;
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
                // and the M4A copy of a WAV whose entry had not been pointed at it yet
                if (resolved.suffix() == u"wav") {
                    const QString twin = AudioFileConverter::destinationFor(canonical);
                    if (RegularFile::check(twin, RegularFile::Links::refused) == RegularFile::Problem::none) {
                        QFile::remove(twin);
                    }
                }
            }
        }
        m_modelContext.remove(entry);
    }
}

// A partial M4A holds no audio that is not in its WAV, which stays until its entry names a whole M4A.
void TranscriptionState::removeUnfinishedConversions() {
    const QDir folder(m_recordingsDirectory);
    QSet<QString> underWay;
    for (const QString& wav : std::as_const(m_conversionsUnderWay)) {
        underWay.insert(AudioFileConverter::destinationFor(wav));
    }
    const QStringList names =
        folder.entryList({QStringLiteral(".*.m4a-*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        const std::optional<QString> target = AudioFileConverter::unfinishedConversionOf(name);
        if (!target || underWay.contains(*target)) {
            continue;
        }
        // Of a recording of ours: its WAV is still there (it goes only once its entry names a whole
        // M4A), or it bears a recording's name. Anything else of that form was put there by someone else.
        const QString base = QFileInfo(*target).completeBaseName();
        const QString path = folder.filePath(name);
        if ((!folder.exists(base + QStringLiteral(".wav")) && QUuid::fromString(base).isNull()) ||
            RegularFile::check(path, RegularFile::Links::refused) != RegularFile::Problem::none) {
            continue;
        }
        if (QFile::remove(path)) {
            qCInfo(lcLaunchReset).noquote() << "Removed the unfinished conversion" << name;
        }
    }
}

// A complete entry still naming its WAV lost its conversion to a crash, a kill or a quit (or to a disk
// that was full then). It is converted now, as the dictation would have done: the M4A written, the entry
// pointed at it and stored, and only then the WAV deleted.
QList<std::pair<QString, QPointer<Transcription>>> TranscriptionState::recordingsLeftAsWav() {
    QList<std::pair<QString, QPointer<Transcription>>> left;
    if (m_storeMode != DataStoreOpening::Mode::normal && m_storeMode != DataStoreOpening::Mode::rebuilt) {
        return left;
    }
    const auto complete = m_modelContext.fetch<Transcription>(
        {.predicate = Predicate::equal(QStringLiteral("transcriptionStatus"),
                                       transcriptionStatusText(TranscriptionStatus::complete)) &&
                      Predicate::contains(QStringLiteral("audioFileURL"), QStringLiteral(".wav")),
         // The newest first: the dictation the crash cut short is always among them.
         .sortBy = {{QStringLiteral("timestamp"), SortDescriptor::Order::descending}},
         .limit = kLeftoverConversionLimit});
    if (!complete.ok()) {
        return left;
    }
    const QString recordings = QFileInfo(m_recordingsDirectory).canonicalFilePath();
    const QSet<QString> inUse = recordingsInUse();
    for (Transcription* entry : complete.value()) {
        const auto path = localPathOf(entry->audioFileURL());
        if (!path) {
            continue;
        }
        // Only our own recordings, plain files, none that a dictation of this run is using.
        const QFileInfo resolved(QFileInfo(*path).canonicalFilePath());
        if (recordings.isEmpty() || resolved.absolutePath() != recordings || resolved.suffix() != u"wav" ||
            inUse.contains(resolved.fileName()) || m_conversionsUnderWay.contains(resolved.fileName()) ||
            RegularFile::check(resolved.absoluteFilePath(), RegularFile::Links::refused) !=
                RegularFile::Problem::none ||
            isTooLongToTakeIn(resolved.absoluteFilePath())) {
            continue;
        }
        left.append({resolved.absoluteFilePath(), QPointer<Transcription>(entry)});
    }
    if (!left.isEmpty()) {
        qCInfo(lcLaunchReset).noquote() << QStringLiteral("Converting %1 recording(s) left as WAV").arg(left.size());
    }
    return left;
}

QCoro::Task<> TranscriptionState::convertRecordingsLeftAsWav() {
    const QList<std::pair<QString, QPointer<Transcription>>> left = recordingsLeftAsWav();
    const QPointer<TranscriptionState> self(this);
    for (const auto& recording : left) {
        if (self.isNull()) {
            co_return;
        }
        if (recording.second.isNull()) {
            continue;  // deleted meanwhile, with its recording
        }
        // A named awaiter, as GCC 12 mishandles a coroutine call inside a co_await operand.
        auto converting = convertRecording(self, recording.first, recording.second);
        if (!co_await converting) {
            co_return;  // no M4A can be made on this system: the WAVs stay, as after any failed conversion
        }
    }
}

// No pipeline runs at launch, so every pending entry was cut off by the end of an earlier run. Its
// audio is what the user said: the entry turns failed and keeps it, ready for a retry.
void TranscriptionState::stageInterruptedPending() {
    const auto pending = m_modelContext.fetch<Transcription>(
        {.predicate = Predicate::equal(QStringLiteral("transcriptionStatus"),
                                       transcriptionStatusText(TranscriptionStatus::pending)),
         .limit = kStalePendingLimit});
    if (!pending.ok() || pending.value().empty()) {
        return;
    }
    const QString recordings = QFileInfo(m_recordingsDirectory).canonicalFilePath();
    for (Transcription* entry : pending.value()) {
        // The recording may have ended before its file was completed; a repair gives the retry all of it.
        // Only our own recordings are ever written to.
        if (const auto path = localPathOf(entry->audioFileURL())) {
            const QFileInfo resolved(QFileInfo(*path).canonicalFilePath());
            if (!recordings.isEmpty() && resolved.absolutePath() == recordings && resolved.suffix() == u"wav" &&
                WavFileRepair::inspect(resolved.absoluteFilePath()).status == WavFileRepair::Status::sizesDisagree) {
                Q_UNUSED(WavFileRepair::repair(resolved.absoluteFilePath()));
            }
        }
        entry->setText(kInterruptedText);
        entry->setTranscriptionStatus(TranscriptionStatus::failed);
    }
    saveContext("interrupted pending entries");
    qCInfo(lcLaunchReset).noquote()
        << QStringLiteral("Marked %1 stale pending transcription(s) as failed").arg(pending.value().size());
}

void TranscriptionState::stageRetention(const QList<Transcription*>& spared) {
    const qint64 stored = m_defaults.integer(kRetentionKey, SettingsKeys::integerDefault(kRetentionKey));
    if (stored < 1) {
        return;
    }
    // A hand-edited setting far beyond any lifetime means "keep for ever", never an overflowing
    // product that wraps round to "delete everything".
    const qint64 days = std::min(stored, kMaxRetentionDays);
    if (days != stored) {
        qCWarning(lcLaunchReset).noquote()
            << QStringLiteral("TranscriptionRetentionDays %1 is beyond %2: kept as %2 days").arg(stored).arg(days);
    }
    const QDateTime cutoff = m_clock.wallNow().addSecs(-days * kSecondsPerDay);
    const auto old = m_modelContext.fetch<Transcription>(
        {.predicate = Predicate::compare(QStringLiteral("timestamp"), Predicate::Comparison::less, cutoff),
         .limit = kRetentionLimit});
    if (!old.ok()) {
        return;
    }
    QSet<QUuid> sparedIds;
    for (const Transcription* entry : spared) {
        sparedIds.insert(entry->id());
    }
    QList<Transcription*> expired;
    for (Transcription* entry : old.value()) {
        if (!sparedIds.contains(entry->id())) {
            expired << entry;
        }
    }
    if (expired.isEmpty()) {
        return;
    }
    deleteEntriesWithAudio(expired);
    saveContext("retention cleanup");
    qCInfo(lcLaunchReset).noquote()
        << QStringLiteral("Retention cleanup: deleted %1 transcription(s) older than %2 days")
               .arg(expired.size())
               .arg(days);
}
