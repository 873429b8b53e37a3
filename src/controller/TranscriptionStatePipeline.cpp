// The second half of a dictation, and the retry of a stored entry: recognition, the cleanup chain,
// the history entry, the paste and the M4A copy.
#include "audio/AudioFileConverter.h"
#include "audio/Recorder.h"
#include "audio/RecordingLoudness.h"
#include "audio/RecordingSounds.h"
#include "audio/WavFileRepair.h"
#include "cleanup/CleanupChain.h"
#include "controller/DictationPeers.h"
#include "controller/TranscriptionState.h"
#include "core/AppNotifications.h"
#include "core/NotificationManager.h"
#include "core/RecordingFiles.h"
#include "core/SettingsKeys.h"
#include "core/Transcription.h"
#include "core/TranscriptionError.h"
#include "core/WordCount.h"
#include "platform/audio/AudioFiles.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/store/ModelContext.h"
#include "polish/LocalPolishMode.h"
#include "recognition/TranscriptionServiceRegistry.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QUrl>

QUELVOX_LOGGING_CATEGORY(lcPipeline, "TranscriptionState")

namespace {

const QString kFormattingKey = QStringLiteral("IsTextFormattingEnabled");
const QString kPolishKey = QStringLiteral("LocalPolishEnabled");

// The local path an entry's audio URL names, or none when the text is absent or not a file URL.
std::optional<QString> audioPathOf(const std::optional<QString>& urlText) {
    if (!urlText || urlText->isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(*urlText, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || !url.isLocalFile()) {
        return std::nullopt;
    }
    return url.toLocalFile();
}

}  // namespace

void TranscriptionState::completeEntry(Transcription* entry, const QString& text, double audioSeconds,
                                       const TranscriptionModel& model, double elapsed) {
    if (entry) {
        entry->setText(text);
        entry->setDuration(audioSeconds);
        entry->setTranscriptionModelName(model.displayName());
        entry->setTranscriptionDuration(elapsed);
        entry->setTranscriptionStatus(TranscriptionStatus::complete);
    }
    m_peers.recordDictation(WordCount::of(text), audioSeconds);
}

double TranscriptionState::audioLengthSeconds(const QString& path) const {
    const auto stated = AudioFiles::durationSeconds(path);
    return stated.ok() ? stated.value() : 0.0;
}

std::optional<double> TranscriptionState::recordedSeconds(const QString& path) const {
    const WavFileRepair::Inspection wav = WavFileRepair::inspect(path);
    switch (wav.status) {
    case WavFileRepair::Status::intact:
    case WavFileRepair::Status::sizesDisagree:
        if (wav.sampleRate == 0) {
            return std::nullopt;
        }
        return static_cast<double>(wav.frameCount) / wav.sampleRate;
    case WavFileRepair::Status::notAFile:
    case WavFileRepair::Status::unreadable:
        return std::nullopt;
    case WavFileRepair::Status::notWav:
        break;
    }
    const auto stated = AudioFiles::durationSeconds(path);
    return stated.ok() ? std::optional<double>(stated.value()) : std::nullopt;
}

bool TranscriptionState::isTooLongToTakeIn(const QString& path) const {
    const std::optional<double> seconds = recordedSeconds(path);
    return seconds && *seconds > RecordingFiles::kLongestRecordingSeconds;
}

std::optional<QString> TranscriptionState::runCleanupChain(const QString& raw, const std::optional<QString>& bundleID,
                                                           bool isRetry, const std::function<bool()>& isCancelled) {
    CleanupChain::Options options;
    options.appBundleID = bundleID;
    options.formattingEnabled = m_defaults.boolValue(kFormattingKey, SettingsKeys::boolDefault(kFormattingKey));
    options.paragraphFormatter = m_paragraphFormatter;
    options.dictionary = &m_modelContext;
    options.isRetry = isRetry;
    options.isCancelled = isCancelled;
    return CleanupChain::run(raw, options);
}

QCoro::Task<RecordingSound> TranscriptionState::soundOfRecording(QString audioPath, TranscriptionModel model) {
    TranscriptionServiceRegistry* registry = m_serviceRegistry.get();
    if (model.provider() == ModelProvider::local && registry != nullptr && registry->hasLocalTranscriptionService() &&
        registry->localTranscriptionService().silenceGateStopped(audioPath)) {
        qCInfo(lcPipeline) << "No words: the silence gate found no speech in the recording";
        co_return RecordingSound::silent;
    }
    RecordingSound sound = RecordingSound::unknown;
    if (const std::optional<double> seconds = recordedSeconds(audioPath);
        seconds && *seconds <= kMeasureAtOnceSeconds) {
        sound = RecordingLoudness::ofFile(audioPath);
    } else {
        auto measuring = RecordingSounds::shared().measure(audioPath);
        sound = co_await measuring;
    }
    qCInfo(lcPipeline).noquote() << "No words: the recording"
                                 << (sound == RecordingSound::silent    ? "held no audio"
                                     : sound == RecordingSound::audible ? "held sound"
                                                                        : "could not be read");
    co_return sound;
}

void TranscriptionState::cleanUpAfterPipeline(quint64 dictation) {
    if (dictation != m_dictation) {
        // A newer dictation owns the shared state now; resetting it would break that one.
        return;
    }
    m_transcribingEntry.clear();
    setLoadingModel(false);
    if (m_recordingState == RecordingState::transcribing || m_recordingState == RecordingState::busy) {
        setRecordingState(RecordingState::idle);
    }
    clearActiveApp();
    m_peers.stopOutputKeepAlive();
}

QCoro::Task<> TranscriptionState::transcribeAudio(Transcription* entryPointer, quint64 dictation) {
    // The history page may delete the entry while recognition runs; every use checks it is still there.
    QPointer<Transcription> entry(entryPointer);
    // Recognition and the rewrite answer through the event loop, possibly after the controller, its store
    // and its engines are gone (the app quitting mid-dictation): then the dictation ends where it is.
    const QPointer<TranscriptionState> alive(this);
    const auto ownsState = [this, dictation] { return dictation == m_dictation; };
    const auto isCancelled = [this, ownsState] { return !ownsState() || m_shouldCancelRecording; };
    // Ends a cancelled dictation; only the dictation that still owns the state may dismiss and reset it.
    const auto endCancelled = [this, ownsState, dictation]() -> QCoro::Task<> {
        if (ownsState()) {
            auto dismissal = dismissMiniRecorder();
            co_await dismissal;
            setShouldCancelRecording(false);
        }
        cleanUpAfterPipeline(dictation);
    };

    const std::optional<QString> audioPath = entry ? audioPathOf(entry->audioFileURL()) : std::nullopt;
    if (!audioPath) {
        qCCritical(lcPipeline) << "Invalid audio file URL in transcription object.";
        if (ownsState()) {
            setRecordingState(RecordingState::idle);
        }
        if (entry) {
            entry->setText(failedEntryText(QStringLiteral("Invalid audio file URL")));
            entry->setTranscriptionStatus(TranscriptionStatus::failed);
            saveEntry("failed entry");
        }
        // Left shown, the recorders would keep every later trigger from starting a dictation.
        if (ownsState()) {
            auto dismissal = dismissMiniRecorder();
            co_await dismissal;
        }
        cleanUpAfterPipeline(dictation);
        co_return;
    }

    if (isCancelled()) {
        qCInfo(lcPipeline) << "Cancelled before transcription started";
        if (entry) {
            entry->setTranscriptionStatus(TranscriptionStatus::failed);
        }
        discardCancelledEntry(entry.data(), *audioPath);
        auto ending = endCancelled();
        co_await ending;
        co_return;
    }

    setRecordingState(RecordingState::transcribing);
    setTranscribeStartDate(m_clock.wallNow());
    m_peers.playStopSound();
    qCInfo(lcPipeline) << "Starting transcription...";

    const std::optional<TranscriptionModel> model = m_currentTranscriptionModel;
    TranscriptionServiceRegistry* registry = m_serviceRegistry.get();
    std::optional<TranscriptionFailure> failure;
    std::optional<ScheduledCall> warmingUp;
    // Milliseconds from the stop to each step's end, for the log line that says where the time went.
    const Clock::Instant stopped = m_clock.monotonicNow();
    const auto sinceStop = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.monotonicNow() - stopped).count();
    };
    QList<qint64> stepsEnded;
    QString text;
    double elapsed = 0;
    double audioSeconds = 0;
    bool polishDismissed = false;

    if (!model || !registry) {
        failure = TranscriptionError::transcriptionFailed;
    } else {
        bool wasColdLoad = false;
        if (model->provider() == ModelProvider::local) {
            const std::optional<QString> loaded = registry->hasLocalTranscriptionService()
                                                      ? registry->localTranscriptionService().loadedModelName()
                                                      : std::nullopt;
            wasColdLoad = !loaded || *loaded != model->name();
        }
        if (wasColdLoad) {
            setLoadingModel(true);
        }
        const Clock::Instant started = m_clock.monotonicNow();
        auto finalized = m_recorder->waitForRecordingFinalized();
        co_await finalized;
        if (!alive) {
            co_return;
        }
        stepsEnded << sinceStop();
        const bool afterIdle = isAfterIdle();

        warmingUp = m_clock.schedule(Clock::seconds(kWarmingUpDisplaySeconds), this, [this, dictation] {
            if (m_dictation != dictation || m_recordingState != RecordingState::transcribing) {
                return;
            }
            setLoadingModel(true);
            qCInfo(lcPipeline).noquote() << QStringLiteral("Transcription past %1s - showing Warming up")
                                                .arg(kWarmingUpDisplaySeconds, 0, 'f', 6);
        });

        auto recognition = registry->transcribe(*audioPath, *model);
        const TranscriptionResult recognized = co_await recognition;
        if (!alive) {
            qCInfo(lcPipeline) << "Recognition ended after the controller was gone - nothing stored";
            co_return;
        }
        stepsEnded << sinceStop();
        if (ownsState()) {
            // Recognised: from here a cancel keeps the entry (see the cancel checks below).
            m_transcribingEntry.clear();
        }
        if (!recognized.ok()) {
            failure = recognized.error();
        } else {
            warmingUp->cancel();
            setLoadingModel(false);
            m_lastTranscriptionFinished = m_clock.wallNow();
            m_wokeSinceLastTranscription = false;
            qCInfo(lcPipeline) << "Raw transcript:" << privateText(recognized.value());

            const auto cleaned = runCleanupChain(recognized.value(), m_activeAppBundleID, false, [&] {
                elapsed = std::chrono::duration<double>(m_clock.monotonicNow() - started).count();
                return isCancelled();
            });
            if (!cleaned) {
                qCInfo(lcPipeline) << "Cancelled during transcription - discarding result";
                discardCancelledEntry(entry.data(), *audioPath);
                auto ending = endCancelled();
                co_await ending;
                co_return;
            }
            text = *cleaned;

            audioSeconds = audioLengthSeconds(*audioPath);
            if (m_defaults.boolValue(kPolishKey, SettingsKeys::boolDefault(kPolishKey)) && !text.isEmpty()) {
                // Escape or a dismissal while the rewrite runs aborts it; the text it had is kept, unpasted.
                m_polishCancel = CancellationToken();
                const CancellationToken polishCancel = m_polishCancel;
                auto polishing = m_peers.polish(text, currentLocalPolishMode(m_defaults), audioSeconds, polishCancel);
                text = co_await polishing;
                if (!alive) {
                    co_return;
                }
                polishDismissed = polishCancel.isCancelled();
            }

            if (entry && text.trimmed().isEmpty()) {
                // Told before the entry is complete, so that every view shows the right story from the start.
                auto hearing = soundOfRecording(*audioPath, *model);
                const RecordingSound sound = co_await hearing;
                if (!alive) {
                    co_return;
                }
                if (entry) {
                    RecordingSounds::shared().remember(entry->id(), sound);
                }
            }

            stepsEnded << sinceStop();
            applyPerformanceGuard(elapsed, audioSeconds, wasColdLoad, afterIdle, *model);
            completeEntry(entry.data(), text, audioSeconds, *model, elapsed);
        }
    }

    if (failure) {
        if (warmingUp) {
            warmingUp->cancel();
            setLoadingModel(false);
        }
        if (isCancelled()) {
            // Cancelled while recognition failed: gone all the same, with nothing to report.
            qCInfo(lcPipeline) << "Cancelled during transcription - discarding the failure";
            discardCancelledEntry(entry.data(), *audioPath);
            auto ending = endCancelled();
            co_await ending;
            co_return;
        }
        QString message = failure->description();
        if (const QString suggestion = failure->recoverySuggestion(); !suggestion.isEmpty()) {
            message += u' ' + suggestion;
        }
        if (entry) {
            entry->setText(failedEntryText(message));
            entry->setTranscriptionStatus(TranscriptionStatus::failed);
        }
        m_notes.showNotification(QStringLiteral("Transcription failed"), NotificationType::error, 4.0);
    }
    saveEntry("finished entry");
    if (stepsEnded.size() == 3) {
        qCInfo(lcPipeline).noquote()
            << QStringLiteral(
                   "Dictation steps ended after the stop: recording closed %1 ms, recognised %2 ms, cleaned %3 ms, "
                   "saved %4 ms")
                   .arg(stepsEnded[0])
                   .arg(stepsEnded[1])
                   .arg(stepsEnded[2])
                   .arg(sinceStop());
    }

    // The history may have deleted the pending entry meanwhile. The dictation still pastes its text, but
    // it has no entry to announce or to convert, and its recording now belongs to nobody.
    const bool entryDeleted = entry && entry->isDeleted();
    const bool complete =
        entry && entry->transcriptionStatus() == transcriptionStatusText(TranscriptionStatus::complete);
    if (entryDeleted) {
        deleteRecording(*audioPath);
    }
    if (complete && !entryDeleted) {
        m_notifications.post(AppNotifications::transcriptionCompleted,
                             QVariant::fromValue(static_cast<QObject*>(entry.data())));
    }

    if (isCancelled() || polishDismissed) {
        qCInfo(lcPipeline) << "Cancelled after transcription - dismissing recorder";
        auto ending = endCancelled();
        co_await ending;
        co_return;
    }

    auto dismissal = dismissMiniRecorder();
    co_await dismissal;

    if (complete && !text.isEmpty()) {
        startPasteTask(text, m_activeAppBundleID, true, kPasteDelaySeconds);
    }
    // An entry the disk had no room for, or one of a history kept in memory, keeps its WAV: the next
    // launch that opens the history finds it and takes it back as an entry, where an M4A copy would
    // only be deleted as a file nobody names. The one the disk had no room for is converted once a
    // later save stores it.
    const bool keptOnDisk = m_storeMode != DataStoreOpening::Mode::inMemory;
    if (complete && !entryDeleted && keptOnDisk && QFileInfo(*audioPath).suffix() == QStringLiteral("wav")) {
        if (!entry->hasChanges()) {
            startConversionTask(*audioPath, entry.data());
        } else {
            m_conversionsAwaitingSave.insert(*audioPath, entry);
        }
    }
    setShouldCancelRecording(false);
    cleanUpAfterPipeline(dictation);
}

void TranscriptionState::discardCancelledEntry(Transcription* entry, const QString& audioPath) {
    if (entry && !entry->isDeleted()) {
        m_modelContext.remove(entry);
        saveContext("cancelled entry");
    }
    // Cancelled means gone: no later start takes the recording back as an interrupted dictation.
    deleteRecording(audioPath);
}

void TranscriptionState::startPasteTask(const QString& text, const std::optional<QString>& bundleID, bool activateFirst,
                                        double delaySeconds) {
    if (activateFirst) {
        m_peers.activateFrontmostApplication();
    }
    m_clock.schedule(Clock::seconds(delaySeconds), this,
                     [this, text, bundleID] { m_peers.pasteAtCursor(text, bundleID); });
}

void TranscriptionState::startConversionTask(const QString& audioPath, Transcription* entryPointer) {
    convertRecording(QPointer<TranscriptionState>(this), audioPath, QPointer<Transcription>(entryPointer));
}

QCoro::Task<bool> TranscriptionState::convertRecording(QPointer<TranscriptionState> self, QString source,
                                                       QPointer<Transcription> entry) {
    const QString name = QFileInfo(source).fileName();
    self->m_conversionsUnderWay.insert(name);
    auto conversion = AudioFileConverter::convertToM4A(source);
    const auto converted = co_await conversion;
    TranscriptionState* state = self.data();
    if (state != nullptr) {
        state->m_conversionsUnderWay.remove(name);
    }
    if (!converted.ok()) {
        qCCritical(lcPipeline).noquote() << "M4A conversion failed, keeping WAV:" << converted.error().description();
        co_return converted.error().kind != AudioFileConverter::ConversionError::Kind::exportSessionCreationFailed;
    }
    Transcription* stored = entry.data();
    if (state == nullptr) {
        // Quitting: the entry still names the WAV, which stays; the next start converts it again.
        co_return true;
    }
    if (stored == nullptr) {
        state->deleteFile(converted.value());
        co_return true;
    }
    state->adoptConvertedAudio(stored, source, converted.value());
    co_return true;
}

void TranscriptionState::adoptConvertedAudio(Transcription* entry, const QString& wavPath, const QString& m4aPath) {
    // Only an entry still in the store takes the new location; the copy of one deleted meanwhile is nobody's.
    if (entry->modelContext() == nullptr || entry->isDeleted()) {
        deleteFile(m4aPath);
        return;
    }
    entry->setAudioFileURL(QUrl::fromLocalFile(m4aPath).toString(QUrl::FullyEncoded));
    // The WAV goes only once the stored entry names the M4A: until then it is the file the history knows.
    // Kept after a failed save, it is a leftover the launch cleanup removes once the entry is stored.
    if (const auto saved = m_modelContext.save(); !saved.ok()) {
        qCWarning(lcPipeline) << "saving converted entry failed; its WAV is kept";
        return;
    }
    deleteFile(wavPath);
}

QCoro::Task<> TranscriptionState::retryTranscription(Transcription* entryPointer, bool pasteResult) {
    QPointer<Transcription> entry(entryPointer);
    if (m_recordingState != RecordingState::idle) {
        m_notes.showNotification(QStringLiteral("Cannot retry while recording or transcribing"),
                                 NotificationType::warning, 3.0);
        co_return;
    }
    const std::optional<QString> audioPath = entry ? audioPathOf(entry->audioFileURL()) : std::nullopt;
    if (!audioPath || !QFileInfo::exists(*audioPath)) {
        m_notes.showNotification(QStringLiteral("Audio file no longer available"), NotificationType::error, 3.0);
        co_return;
    }
    // Recognition reads the whole recording into memory: a file of many hours would exhaust it. The entry
    // stays as it is.
    if (isTooLongToTakeIn(*audioPath)) {
        qCWarning(lcPipeline) << "Retry refused: the recording is longer than"
                              << RecordingFiles::kLongestRecordingSeconds << "s";
        m_notes.showNotification(QString::fromLatin1(kRecordingTooLongText), NotificationType::error, 4.0);
        co_return;
    }
    const std::optional<TranscriptionModel> model = m_currentTranscriptionModel;
    TranscriptionServiceRegistry* registry = m_serviceRegistry.get();
    if (!model || !registry) {
        m_notes.showNotification(QStringLiteral("No transcription model selected"), NotificationType::error, 3.0);
        co_return;
    }

    setRecordingState(RecordingState::transcribing);
    setTranscribeStartDate(m_clock.wallNow());
    entry->setTranscriptionStatus(TranscriptionStatus::pending);
    saveContext("retried entry");

    const Clock::Instant started = m_clock.monotonicNow();
    auto finalized = m_recorder->waitForRecordingFinalized();
    co_await finalized;
    auto recognition = registry->transcribe(*audioPath, *model);
    const TranscriptionResult recognized = co_await recognition;

    if (!recognized.ok()) {
        const QString message = recognized.error().description();
        if (entry) {
            entry->setText(failedEntryText(message));
            entry->setTranscriptionStatus(TranscriptionStatus::failed);
        }
        m_notes.showNotification(QStringLiteral("Retry failed: ") + message, NotificationType::error, 3.0);
        saveContext("retried entry");
        setRecordingState(RecordingState::idle);
        co_return;
    }

    qCInfo(lcPipeline) << "Retry transcript:" << privateText(recognized.value());
    double elapsed = 0;
    const QString text = runCleanupChain(recognized.value(), std::nullopt, true, [&] {
                             elapsed = std::chrono::duration<double>(m_clock.monotonicNow() - started).count();
                             return false;
                         }).value_or(QString());
    if (entry && text.trimmed().isEmpty()) {
        const QPointer<TranscriptionState> alive(this);
        auto hearing = soundOfRecording(*audioPath, *model);
        const RecordingSound sound = co_await hearing;
        if (!alive) {
            co_return;
        }
        if (entry) {
            RecordingSounds::shared().remember(entry->id(), sound);
        }
    }
    const double audioSeconds = audioLengthSeconds(*audioPath);
    completeEntry(entry.data(), text, audioSeconds, *model, elapsed);

    // Success is announced only once it is stored: a failed save must not read as a good retry.
    const auto saved = m_modelContext.save();
    if (saved.ok()) {
        m_notes.showNotification(QStringLiteral("Retry successful"), NotificationType::success, 3.0);
    } else {
        qCWarning(lcPipeline) << "saving retried entry failed";
        m_notes.showNotification(QStringLiteral("Retry failed: the history could not be saved"),
                                 NotificationType::error, 3.0);
    }
    if (pasteResult && !text.isEmpty()) {
        startPasteTask(text, std::nullopt, false, kRetryPasteDelaySeconds);
    }
    setRecordingState(RecordingState::idle);
}
