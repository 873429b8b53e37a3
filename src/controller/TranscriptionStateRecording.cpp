// Triggers, the start and stop of a recording, cancel, dismissal and the recorder panels.
#include "audio/Recorder.h"
#include "controller/DictationPeers.h"
#include "controller/TranscriptionState.h"
#include "core/AppNotifications.h"
#include "core/NotificationManager.h"
#include "core/RecorderPanel.h"
#include "core/SettingsKeys.h"
#include "core/Transcription.h"
#include "platform/audio/LiveAudioFeed.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "recognition/TranscriptionServiceRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

QUELVOX_LOGGING_CATEGORY(lcRecording, "TranscriptionState")

namespace {

// Long enough to read a cause and the path of a folder.
constexpr double kStartFailureNoteSeconds = 6.0;
constexpr double kServiceStoppedNoteSeconds = 10.0;
const QString kMicrophoneRequired = QStringLiteral("Microphone access is required to record");
// Long enough to read the cause and what to do about it.
constexpr double kMicrophoneToastSeconds = 5.0;
const QString kAutoLearnKey = QStringLiteral("AutoLearnCorrections");

}  // namespace

void TranscriptionState::startDetached(QCoro::Task<> (TranscriptionState::*operation)()) {
    [](QPointer<TranscriptionState> self, QCoro::Task<> (TranscriptionState::*run)()) -> QCoro::Task<> {
        TranscriptionState* state = self.data();
        if (state == nullptr) {
            co_return;
        }
        auto task = (state->*run)();
        co_await task;
    }(QPointer<TranscriptionState>(this), operation);
}

void TranscriptionState::handleToggleMiniRecorder() {
    startDetached(&TranscriptionState::toggleMiniRecorder);
}

void TranscriptionState::handleDismissMiniRecorder() {
    startDetached(&TranscriptionState::dismissMiniRecorder);
}

// A press of a modifier recording key that may yet turn out to be part of the user's own shortcut.
struct TranscriptionState::QuietStart {
    // The serial the dictation takes if the press is confirmed.
    quint64 dictation = 0;
    // No usable model or no microphone: the announcement runs the usual start, which says why.
    bool refused = false;
    QString file;
    QDateTime startedAt;
    // The recorder's answer once its start has returned, and when it returned.
    std::optional<Result<void, Recorder::RecorderError>> outcome;
    QDateTime returnedAt;
    // Announced while the recorder was still starting: the start finishes the dictation when it returns.
    bool announced = false;
    bool autoLearn = false;
    bool discarded = false;
};

QSet<QString> TranscriptionState::recordingsInUse() const {
    QSet<QString> names;
    if (m_recordedFile) {
        names.insert(QFileInfo(*m_recordedFile).fileName());
    }
    if (m_quietStart && !m_quietStart->file.isEmpty()) {
        names.insert(QFileInfo(m_quietStart->file).fileName());
    }
    return names;
}

void TranscriptionState::beginQuietStart() {
    startDetached(&TranscriptionState::startQuietly);
}

void TranscriptionState::announceQuietStart() {
    startDetached(&TranscriptionState::announceDictation);
}

QCoro::Task<> TranscriptionState::toggleMiniRecorder() {
    if (m_quietStart) {
        // Any trigger while a quiet start waits confirms it, rather than starting a second recording.
        auto announcing = announceDictation();
        co_await announcing;
        co_return;
    }
    if (m_isMiniRecorderVisible) {
        if (m_recordingState != RecordingState::recording) {
            auto cancel = cancelRecording();
            co_await cancel;
        } else {
            auto stop = toggleRecord();
            co_await stop;
        }
        co_return;
    }
    m_peers.playStartSound();
    setMiniRecorderVisible(true);
    showRecorderPanel();
    auto start = toggleRecord();
    co_await start;
}

QCoro::Task<> TranscriptionState::toggleRecord() {
    if (m_recordingState == RecordingState::recording && m_recordingStartInFlight) {
        qCInfo(lcRecording) << "Key released while the microphone was still starting - nothing was recorded";
        m_abandonedPendingStart = true;
        m_recordedFile.reset();
        auto dismissal = dismissMiniRecorder();
        co_await dismissal;
        co_return;
    }
    if (m_recordingState == RecordingState::recording) {
        auto stop = stopRecording();
        co_await stop;
        co_return;
    }
    auto start = startRecording();
    co_await start;
}

void TranscriptionState::refuseWithoutMicrophone() {
    m_notes.showNotification(kMicrophoneRequired, NotificationType::error, 3.0);
    // Said at every press, on screen: the user may have gone past the wizard's microphone step without one.
    const QString why = m_peers.microphoneProblem();
    m_peers.showToast(why.isEmpty() ? kMicrophoneRequired : why, NotificationType::error, kMicrophoneToastSeconds);
}

QCoro::Task<> TranscriptionState::startRecording() {
    if (!hasUsableModel()) {
        m_notes.showNotification(QStringLiteral("No model downloaded \u2014 open AI Models to get started"),
                                 NotificationType::error, 5.0, NoteSubject{NoteSubject::Topic::missingModel, {}});
        m_peers.activateApplication();
        m_notifications.post(AppNotifications::makeNavigateToDestination(QStringLiteral("AI Models")));
        auto dismissal = dismissMiniRecorder();
        co_await dismissal;
        co_return;
    }

    switch (m_peers.microphonePermission()) {
    case MicrophonePermission::authorized:
        break;
    case MicrophonePermission::notDetermined: {
        auto request = m_peers.requestMicrophoneAccess();
        const bool granted = co_await request;
        if (!granted) {
            refuseWithoutMicrophone();
            auto dismissal = dismissMiniRecorder();
            co_await dismissal;
            co_return;
        }
        if (m_defaults.boolValue(SettingsKeys::keepMicReady, SettingsKeys::boolDefault(SettingsKeys::keepMicReady))) {
            m_recorder->enterStandby();
            auto settle = m_clock.sleep(Clock::seconds(kFirstGrantSettleSeconds));
            co_await settle;
        }
        break;
    }
    case MicrophonePermission::denied: {
        refuseWithoutMicrophone();
        m_peers.openMicrophoneSettings();
        auto dismissal = dismissMiniRecorder();
        co_await dismissal;
        co_return;
    }
    }

    const bool autoLearn = runStartHooks();
    setShouldCancelRecording(false);
    const QString file = newRecordingFile();
    const quint64 dictation = ++m_dictation;
    commitRecording(file, m_clock.wallNow());

    auto start = beginCapture(file, Recorder::Announcement::now);
    const auto started = co_await start;
    auto finishing = finishStart(started, file, dictation, m_clock.wallNow(), autoLearn);
    co_await finishing;
}

QCoro::Task<> TranscriptionState::startQuietly() {
    if (m_quietStart || m_isMiniRecorderVisible || m_recordingState != RecordingState::idle) {
        co_return;
    }
    const auto quiet = std::make_shared<QuietStart>();
    m_quietStart = quiet;
    quiet->dictation = ++m_dictation;
    // What would refuse the start (no model, no microphone, a permission still to ask for) waits for the
    // announcement: said now, it would answer every shortcut typed with the key.
    if (!hasUsableModel() || m_peers.microphonePermission() != MicrophonePermission::authorized) {
        quiet->refused = true;
        co_return;
    }
    quiet->file = newRecordingFile();
    quiet->startedAt = m_clock.wallNow();
    auto start = beginCapture(quiet->file, Recorder::Announcement::later);
    const auto started = co_await start;
    quiet->outcome = started;
    quiet->returnedAt = m_clock.wallNow();
    if (quiet->discarded) {
        deleteRecording(quiet->file);
        co_return;
    }
    if (quiet->announced) {
        auto finishing = finishStart(started, quiet->file, quiet->dictation, quiet->returnedAt, quiet->autoLearn);
        co_await finishing;
        co_return;
    }
    if (!started.ok()) {
        // Told if the press is confirmed; no file is kept meanwhile.
        deleteRecording(quiet->file);
    }
}

QCoro::Task<> TranscriptionState::announceDictation() {
    const std::shared_ptr<QuietStart> quiet = std::exchange(m_quietStart, nullptr);
    if (!quiet || quiet->refused) {
        // Nothing was recorded quietly: the usual start, with its refusal if there is one. A press that found
        // the recorders showing began nothing, and its confirmation must not stop what they show.
        if (!m_isMiniRecorderVisible) {
            auto start = toggleMiniRecorder();
            co_await start;
        }
        co_return;
    }
    m_peers.playStartSound();
    setMiniRecorderVisible(true);
    showRecorderPanel();
    m_recorder->announceRecording();
    const bool autoLearn = runStartHooks();
    setShouldCancelRecording(false);
    commitRecording(quiet->file, quiet->startedAt);
    if (!quiet->outcome) {
        quiet->announced = true;
        quiet->autoLearn = autoLearn;
        co_return;
    }
    auto finishing = finishStart(*quiet->outcome, quiet->file, quiet->dictation, quiet->returnedAt, autoLearn);
    co_await finishing;
}

void TranscriptionState::discardQuietStart() {
    const std::shared_ptr<QuietStart> quiet = std::exchange(m_quietStart, nullptr);
    if (!quiet) {
        return;
    }
    quiet->discarded = true;
    qCInfo(lcRecording) << "The recording key was part of a shortcut - nothing was kept";
    if (quiet->refused) {
        return;
    }
    if (!quiet->outcome || quiet->outcome->ok()) {
        // A start still under way is stopped in the recorder's own order; its file goes when it returns.
        m_recorder->stopRecording();
    }
    if (quiet->outcome) {
        deleteRecording(quiet->file);
    }
}

bool TranscriptionState::runStartHooks() {
    m_peers.dismissCorrectionToast();
    if (const std::optional<DetectedApp> app = m_peers.captureCurrentApp()) {
        m_activeAppIcon = app->icon;
        m_activeAppName = app->displayName;
        m_activeAppBundleID = app->bundleID;
        Q_EMIT activeAppChanged();
    }
    m_peers.clearCachedCursorContext();
    m_peers.captureFocusedElement();
    const bool autoLearn = m_defaults.boolValue(kAutoLearnKey, SettingsKeys::boolDefault(kAutoLearnKey));
    if (autoLearn) {
        m_peers.setCorrectionContext(m_modelContext);
    }
    return autoLearn;
}

QString TranscriptionState::newRecordingFile() const {
    return m_recordingsDirectory + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
           QStringLiteral(".wav");
}

void TranscriptionState::commitRecording(const QString& file, const QDateTime& startedAt) {
    m_recordedFile = file;
    setRecordingState(RecordingState::recording);
    m_recordingStartDate = startedAt;
    m_recordingStartInFlight = true;
    m_abandonedPendingStart = false;
}

QCoro::Task<Result<void, Recorder::RecorderError>> TranscriptionState::beginCapture(
    QString file, Recorder::Announcement announcement) {
    // Listed before the file exists: a crash from now on leaves a recording the next start takes back.
    m_journal.add(file);
    // The system speech engine decodes while the user speaks, from a feed the recorder fills along with the
    // file; the recorder holds it for as long as it records, and the feed ends with the recording.
    std::shared_ptr<LiveAudioFeed> liveFeed;
    if (m_serviceRegistry && m_currentTranscriptionModel) {
        liveFeed = m_serviceRegistry->startLiveTranscription(file, *m_currentTranscriptionModel);
    }
    auto start = m_recorder->startRecording(file, std::move(liveFeed), announcement);
    Result<void, Recorder::RecorderError> started = co_await start;
    co_return started;
}

QCoro::Task<> TranscriptionState::finishStart(Result<void, Recorder::RecorderError> started, QString file,
                                              quint64 dictation, QDateTime returnedAt, bool autoLearn) {
    if (dictation != m_dictation) {
        // Abandoned, and a newer dictation already owns the recorder: only this start's file is ours.
        deleteRecording(file);
        co_return;
    }
    if (!started.ok()) {
        m_recordingStartInFlight = false;
        m_abandonedPendingStart = false;
        reportStartFailure(started.error());
        deleteRecording(file);
        m_recordedFile.reset();
        auto dismissal = dismissMiniRecorder();
        co_await dismissal;
        setRecordingState(RecordingState::idle);
        co_return;
    }
    if (m_abandonedPendingStart) {
        m_abandonedPendingStart = false;
        m_recorder->stopRecording();
        deleteRecording(file);
        m_recordingStartInFlight = false;
        co_return;
    }

    if (m_recorder->isInStandby()) {
        m_recordingStartDate = returnedAt.addMSecs(-static_cast<qint64>(kStandbyLookbackSeconds * 1000));
    }
    m_peers.warnIfInputLevelLow();
    if (isAfterIdle()) {
        warmUpLocalModelInBackground(QString::fromLatin1(kFirstRecordingReason));
    }
    if (autoLearn && m_defaults.boolValue(kAutoLearnKey, SettingsKeys::boolDefault(kAutoLearnKey))) {
        m_clock.schedule(Clock::Duration::zero(), this, [this] { m_peers.checkForCorrections(m_modelContext); });
    }
    prepareCurrentModelInBackground();
    m_recordingStartInFlight = false;
}

QString TranscriptionState::startFailureText(Recorder::RecorderError error, const QString& recordingsDirectory) {
    switch (error) {
    case Recorder::RecorderError::audioServiceStopped:
        return QStringLiteral("Linux's audio service stopped the microphone. Restart your computer to fix it.");
    case Recorder::RecorderError::diskFull:
        return QStringLiteral("Recording failed to start: the disk is full.");
    case Recorder::RecorderError::recordingsFolderUnusable:
        // The reason the start gave, asked again now: the folder may have changed since. A folder that
        // looks usable and still refused the file was refused writing.
        return QStringLiteral("Recording failed to start: the Recordings folder (%1) %2.")
            .arg(QDir::toNativeSeparators(recordingsDirectory),
                 folderProblem(recordingsDirectory).value_or(QStringLiteral("cannot be written to")));
    case Recorder::RecorderError::couldNotStartRecording:
        break;
    }
    return QStringLiteral("Recording failed to start: the microphone could not be started.");
}

void TranscriptionState::reportStartFailure(Recorder::RecorderError error) {
    const QString text = startFailureText(error, m_recordingsDirectory);
    // The audio service's own failure asks for a restart, which takes longer to read and act on.
    const bool serviceStopped = error == Recorder::RecorderError::audioServiceStopped;
    qCCritical(lcRecording).noquote() << "Failed to start recording:"
                                      << (serviceStopped ? QStringLiteral("the audio service is not responding")
                                                         : text);
    m_notes.showNotification(text, NotificationType::error,
                             serviceStopped ? kServiceStoppedNoteSeconds : kStartFailureNoteSeconds);
}

QCoro::Task<> TranscriptionState::stopRecording() {
    m_recorder->stopRecording();
    if (!m_recordedFile) {
        qCCritical(lcRecording) << "No recorded file found after stopping recording";
        auto ending = endWithoutEntry(std::nullopt);
        co_await ending;
        co_return;
    }
    const QString file = *m_recordedFile;
    const double duration = secondsSince(m_recordingStartDate.value_or(m_clock.wallNow()));
    // A cancelled recording, and one too short to hold a word, leave nothing behind.
    if (m_shouldCancelRecording || duration < kMinimumRecordingSeconds) {
        auto ending = endWithoutEntry(file);
        co_await ending;
        co_return;
    }

    auto* entry = m_modelContext.insert(
        std::make_unique<Transcription>(QString(), duration, QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded),
                                        TranscriptionStatus::pending, m_clock));
    // Until its entry is stored the recording stays in the journal, so that a crash before then brings it
    // back. A history kept in memory stores nothing that lasts: there it stays listed for good.
    if (m_storeMode == DataStoreOpening::Mode::normal || m_storeMode == DataStoreOpening::Mode::rebuilt) {
        m_entriesBeingStored.insert(file, QPointer<Transcription>(entry));
    }
    saveEntry("pending entry");
    m_transcribingEntry = entry;
    m_transcribingAudio = file;
    m_notifications.post(AppNotifications::transcriptionCreated, QVariant::fromValue(static_cast<QObject*>(entry)));

    auto pipeline = transcribeAudio(entry, m_dictation);
    co_await pipeline;
}

QCoro::Task<> TranscriptionState::endWithoutEntry(std::optional<QString> file) {
    if (file) {
        deleteRecording(*file);
    }
    m_recordedFile.reset();
    setRecordingState(RecordingState::idle);
    clearActiveApp();
    auto dismissal = dismissMiniRecorder();
    co_await dismissal;
}

QCoro::Task<> TranscriptionState::cancelRecording() {
    if (m_quietStart) {
        // Nothing was shown or heard of it yet, and nothing is now.
        discardQuietStart();
        co_return;
    }
    const RecordingState from = m_recordingState;
    if (from != RecordingState::recording && from != RecordingState::transcribing) {
        qCInfo(lcRecording) << "Cancel ignored - not recording or transcribing";
        co_return;
    }
    qCInfo(lcRecording).noquote() << "Cancelling from state" << recordingStateName(from);
    setShouldCancelRecording(true);
    m_peers.playEscSound();
    if (from == RecordingState::transcribing && m_transcribingEntry &&
        m_transcribingEntry->transcriptionStatus() == transcriptionStatusText(TranscriptionStatus::pending)) {
        // Recognition still runs and its result will be thrown away: the entry and the recording go now,
        // so that nothing of the dictation is left should the app end before recognition does.
        discardCancelledEntry(m_transcribingEntry.data(), m_transcribingAudio);
    }
    if (from == RecordingState::recording) {
        if (m_recordingStartInFlight) {
            m_abandonedPendingStart = true;
        } else {
            m_recorder->stopRecording();
            // Cancelled is gone: nothing of it is kept for a later start to take back.
            if (m_recordedFile) {
                deleteRecording(*m_recordedFile);
            }
        }
        m_recordedFile.reset();
    }
    auto dismissal = dismissMiniRecorder();
    co_await dismissal;
    if (from == RecordingState::recording) {
        setShouldCancelRecording(false);
    }
    qCInfo(lcRecording) << "Cancel complete - recorder dismissed, state idle";
}

QCoro::Task<> TranscriptionState::dismissMiniRecorder() {
    m_polishCancel.cancel();
    m_peers.stopOutputKeepAlive();
    if (m_recordingState == RecordingState::busy) {
        co_return;
    }
    const RecordingState was = m_recordingState;
    setRecordingState(RecordingState::busy);
    if (was == RecordingState::recording) {
        m_recorder->stopRecording();
        // A recording dismissed from outside makes no entry: it goes like a cancelled one.
        if (m_recordedFile) {
            if (m_recordingStartInFlight) {
                m_abandonedPendingStart = true;
            } else {
                deleteRecording(*m_recordedFile);
            }
            m_recordedFile.reset();
        }
    }
    hideRecorderPanels();
    setMiniRecorderVisible(false);
    setRecordingState(RecordingState::idle);
    co_return;
}

void TranscriptionState::hideRecorderPanels() {
    if (m_miniWindowManager) {
        m_miniWindowManager->hide();
    }
    if (m_notchWindowManager) {
        m_notchWindowManager->hide();
    }
}

void TranscriptionState::showRecorderPanel() {
    qCInfo(lcRecording).noquote() << QStringLiteral("Showing enabled recorders — floating: %1, notch: %2, menuBar: %3")
                                         .arg(int(m_isFloatingRecorderEnabled))
                                         .arg(int(m_isNotchRecorderEnabled))
                                         .arg(int(m_isMenuBarRecorderEnabled));
    if (m_isFloatingRecorderEnabled) {
        if (!m_miniWindowManager) {
            m_miniWindowManager = m_peers.makeFloatingRecorder(*this, *m_recorder);
        }
        if (m_miniWindowManager) {
            m_miniWindowManager->show();
        }
    }
    if (m_isNotchRecorderEnabled) {
        if (!m_notchWindowManager) {
            m_notchWindowManager = m_peers.makeNotchRecorder(*this, *m_recorder);
        }
        if (m_notchWindowManager) {
            m_notchWindowManager->show();
        }
    }
}

void TranscriptionState::saveContext(const char* what) {
    if (const auto saved = m_modelContext.save(); !saved.ok()) {
        qCWarning(lcRecording) << "saving" << what << "failed";
    }
}

void TranscriptionState::saveEntry(const char* what) {
    const auto saved = m_modelContext.save();
    if (saved.ok()) {
        return;
    }
    qCWarning(lcRecording) << "saving" << what << "failed, SQLite code" << saved.error().sqliteCode;
    m_unsavedForLackOfRoom = saved.error().isDiskFull();
    if (saved.error().isDiskFull() && m_diskFullToldFor != m_dictation) {
        m_diskFullToldFor = m_dictation;
        qCWarning(lcRecording)
            << "Not enough disk space to save the dictation; its text stays in memory and its recording on disk";
        // Nothing is lost, only delayed: a warning, not the error that a recording cut short is. Where the
        // full disk also cut this recording short, that is told again in the same toast: this one takes the
        // place of the recorder's.
        if (m_recorder->stoppedForFullDisk()) {
            m_peers.showToast(QString::fromLatin1(kRecordingCutAndEntryNotSavedText), NotificationType::error,
                              kDiskFullToastSeconds);
        } else {
            m_peers.showToast(QString::fromLatin1(kEntryNotSavedText), NotificationType::warning,
                              kDiskFullToastSeconds);
        }
    }
    scheduleUnsavedRetry();
}

void TranscriptionState::scheduleUnsavedRetry() {
    if (!m_unsavedRetry.isPending()) {
        m_unsavedRetry = m_clock.schedule(Clock::seconds(kUnsavedRetrySeconds), this, [this] { retryUnsavedSave(); });
    }
}

bool TranscriptionState::retryUnsavedSave() {
    if (!m_modelContext.hasChanges()) {
        return true;
    }
    if (const auto saved = m_modelContext.save(); !saved.ok()) {
        m_unsavedForLackOfRoom = saved.error().isDiskFull();
        scheduleUnsavedRetry();
        return false;
    }
    qCInfo(lcRecording) << "The dictation kept in memory is saved now";
    return true;
}

bool TranscriptionState::hasUnsavedDictation() const {
    return !m_modelContext.unsavedRecords(Transcription::schema()).empty();
}

bool TranscriptionState::storeUnsavedDictationsNow() {
    // A failed save leaves every record as it was, so what waited still waits.
    return !hasUnsavedDictation() || retryUnsavedSave();
}

void TranscriptionState::storeUnsavedDictations() {
    m_unsavedRetry.cancel();
    if (!m_modelContext.hasChanges()) {
        return;
    }
    if (const auto saved = m_modelContext.save(); !saved.ok()) {
        // Its recording stays listed as under way: the next start takes it back for a retry.
        qCWarning(lcRecording) << "The dictation kept in memory could not be saved before quitting";
        return;
    }
    qCInfo(lcRecording) << "The dictation kept in memory was saved before quitting";
}
