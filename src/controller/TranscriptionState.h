#pragma once

#include "audio/Recorder.h"
#include "controller/RecordingJournal.h"
#include "core/RecordingController.h"
#include "core/RecordingSound.h"
#include "core/RecordingState.h"
#include "core/Transcription.h"
#include "platform/base/CancellationToken.h"
#include "platform/base/Clock.h"
#include "platform/store/DataStoreOpening.h"
#include "recognition/ModelDownloadResult.h"
#include "recognition/TranscriptionModel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class DictationPeers;
class ModelDownloader;
class ModelContext;
class QFileInfo;
class NotificationCenter;
class NotificationManager;
class RecorderPanel;
class Transcription;
class TranscriptionPerformanceGuard;
class TranscriptionServiceRegistry;
class UserDefaults;
class Workspace;

// The dictation controller: the one observable object every trigger, indicator and page talks to. One
// trigger shows the recorders and starts a recording, the next stops it; the recording is recognised,
// cleaned, saved as a history entry with its audio and handed to insertion. Main thread only.
//
// Every dictation carries its own serial number. Work that outlives its dictation (a slow recognition
// whose dictation was cancelled and replaced) finds the serial changed and touches nothing shared: it
// neither pastes, nor dismisses the new dictation's recorders, nor resets its state.
class TranscriptionState : public QObject, public RecordingController {
    Q_OBJECT
    Q_PROPERTY(RecordingState recordingState READ recordingState NOTIFY recordingStateChanged)
    Q_PROPERTY(bool isMiniRecorderVisible READ isMiniRecorderVisible NOTIFY isMiniRecorderVisibleChanged)
    Q_PROPERTY(bool isModelLoaded READ isModelLoaded NOTIFY isModelLoadedChanged)
    Q_PROPERTY(bool shouldCancelRecording READ shouldCancelRecording NOTIFY shouldCancelRecordingChanged)
    Q_PROPERTY(bool isLoadingModel READ isLoadingModel NOTIFY isLoadingModelChanged)

public:
    // What the controller is built from; tests replace any of it.
    struct Services {
        Clock& clock;
        UserDefaults& defaults;
        NotificationCenter& notifications;
        NotificationManager& notes;
        TranscriptionPerformanceGuard& performanceGuard;
        DictationPeers& peers;
        // Announces system wakes; may be null (no wake reaction).
        Workspace* workspace = nullptr;
        // $XDG_DATA_HOME/com.quelvox.app: holds "WhisperModels" and "Recordings".
        QString applicationFolder = defaultApplicationFolder();
        std::function<std::unique_ptr<Recorder>()> makeRecorder;
        std::function<std::unique_ptr<TranscriptionServiceRegistry>(TranscriptionState*, const QString&)> makeRegistry;
        // The paragraph formatter of the cleanup chain.
        std::function<QString(const QString&)> paragraphFormatter;
        // How the store behind the context was opened: the launch reset trims storage only in a store
        // opened as usual, for another may lack entries whose recordings must stay.
        DataStoreOpening::Mode storeMode = DataStoreOpening::Mode::normal;
        // Whether the system speech engine has its language model (a package of the distribution, which
        // may be missing); empty: the shared recogniser's own check.
        std::function<bool()> systemSpeechInstalled = {};

        // The process's shared parts, with `peers` for everything outside dictation itself.
        static Services standard(DictationPeers& peers);
    };

    static constexpr double kMinimumRecordingSeconds = 0.3;
    static constexpr double kIdleWarmUpSeconds = 1800.0;
    static constexpr double kStandbyLookbackSeconds = 0.75;
    static constexpr double kWarmingUpDisplaySeconds = 1.5;
    static constexpr double kPasteDelaySeconds = 0.1;
    static constexpr double kRetryPasteDelaySeconds = 0.05;
    static constexpr double kWakeWarmUpDelaySeconds = 5.0;
    static constexpr double kFirstGrantSettleSeconds = 0.1;
    static constexpr const char* kEntryNotSavedText =
        "Not enough disk space: Quelvox keeps the dictation while it runs and saves it to your history once there "
        "is room.";
    // The same full disk first cut the recording short: one toast says both, since the second would
    // otherwise replace the recorder's before it could be read.
    static constexpr const char* kRecordingCutAndEntryNotSavedText =
        "Not enough disk space: the recording stopped early. Quelvox keeps the dictation while it runs and saves "
        "it to your history once there is room.";
    static constexpr double kDiskFullToastSeconds = 8.0;
    // What the user is told when the microphone does not start, in whole; `recordingsDirectory` is named
    // when it is the cause, with what is wrong with it now (folderProblem()), as the start said it.
    static QString startFailureText(Recorder::RecorderError error, const QString& recordingsDirectory);
    // Said at start when the Recordings folder cannot hold a recording: which folder, and why.
    static QString recordingsFolderText(const QString& folder, const QString& problem);
    // Why `folder` cannot hold files, said of the folder ("is a file", "cannot be written to"): one
    // reason for each cause, in words that follow "the folder"; nothing when it can.
    static std::optional<QString> folderProblem(const QString& folder);
    // A dictation the store could not take is offered to it again this often until it is stored: soon
    // after room is made, without working the disk while there is none.
    static constexpr double kUnsavedRetrySeconds = 15.0;
    static constexpr const char* kRecordingTooLongText = "Cannot retry: the recording is longer than an hour";
    // A recording without words up to this long is judged for sound at once (a few milliseconds of reading,
    // and the dictation's views are right from the start); a longer one on a worker while the dictation waits,
    // so that a long silent one never stalls the main thread.
    static constexpr double kMeasureAtOnceSeconds = 60.0;
    static constexpr const char* kFirstRecordingReason = "first recording after idle or wake";
    static constexpr const char* kSystemWakeReason = "system wake";

    explicit TranscriptionState(ModelContext& modelContext, QObject* parent = nullptr);
    TranscriptionState(ModelContext& modelContext, Services services, QObject* parent = nullptr);
    ~TranscriptionState() override;

    static QString defaultApplicationFolder() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/com.quelvox.app");
    }

    ModelContext& modelContext() const { return m_modelContext; }
    // $XDG_DATA_HOME/com.quelvox.app, or the folder the controller was given.
    const QString& applicationFolder() const { return m_applicationFolder; }
    Recorder& recorder() const { return *m_recorder; }
    TranscriptionServiceRegistry* serviceRegistry() const { return m_serviceRegistry.get(); }
    const QString& recordingsDirectory() const { return m_recordingsDirectory; }
    // File names of the recordings being converted to M4A now: one at most while the launch reset
    // converts those left as WAV, so that a start after many lost conversions does not load every core.
    const QSet<QString>& conversionsUnderWay() const { return m_conversionsUnderWay; }

    // --- Published state.
    RecordingState recordingState() const override { return m_recordingState; }
    bool isMiniRecorderVisible() const override { return m_isMiniRecorderVisible; }
    bool shouldCancelRecording() const { return m_shouldCancelRecording; }
    bool isLoadingModel() const { return m_isLoadingModel; }
    bool isModelLoading() const { return false; }
    const QString& clipboardMessage() const { return m_clipboardMessage; }
    const std::optional<QString>& miniRecorderError() const { return m_miniRecorderError; }
    const std::optional<QDateTime>& transcribeStartDate() const { return m_transcribeStartDate; }
    const QMap<QString, double>& downloadProgress() const { return m_downloadProgress; }
    bool isFloatingRecorderEnabled() const { return m_isFloatingRecorderEnabled; }
    bool isNotchRecorderEnabled() const { return m_isNotchRecorderEnabled; }
    bool isMenuBarRecorderEnabled() const { return m_isMenuBarRecorderEnabled; }
    void setFloatingRecorderEnabled(bool enabled);
    void setNotchRecorderEnabled(bool enabled);
    void setMenuBarRecorderEnabled(bool enabled);
    const QIcon& activeAppIcon() const { return m_activeAppIcon; }
    const std::optional<QString>& activeAppName() const { return m_activeAppName; }
    const std::optional<QString>& activeAppBundleID() const { return m_activeAppBundleID; }
    const std::optional<QString>& recordedFile() const { return m_recordedFile; }
    bool dockIconShowingRecording() const { return m_dockIconShowingRecording; }
    bool wokeSinceLastTranscription() const { return m_wokeSinceLastTranscription; }
    bool hasFloatingRecorder() const { return m_miniWindowManager != nullptr; }
    bool hasNotchRecorder() const { return m_notchWindowManager != nullptr; }

    // --- Triggers. Each starts the operation on the main thread and returns at once.
    void handleToggleMiniRecorder() override;
    void handleDismissMiniRecorder();
    void beginQuietStart() override;
    void announceQuietStart() override;
    void discardQuietStart() override;
    // A quiet start is under way: recording, not yet announced, not yet discarded.
    bool hasQuietStart() const { return m_quietStart != nullptr; }

    // Shows and starts, stops and transcribes, or cancels, by the state (see the class comment).
    QCoro::Task<> toggleMiniRecorder();
    // Starts a recording when none runs, otherwise stops it; a stop returns after the pipeline.
    QCoro::Task<> toggleRecord();
    // Abandons the dictation in progress, recording or transcribing; its recording is deleted at once.
    QCoro::Task<> cancelRecording() override;
    // The operations behind beginQuietStart() and announceQuietStart().
    QCoro::Task<> startQuietly();
    QCoro::Task<> announceDictation();
    // Stops any capture, hides the recorders and returns to idle.
    QCoro::Task<> dismissMiniRecorder();
    void showRecorderPanel();
    // Draws or removes the recording badge on the application icon.
    void updateDockIcon(bool isRecording);

    // Recognises a stored entry's audio again, overwrites it and, with `pasteResult`, pastes the new text
    // (not when the History page asks: the cursor is then in Quelvox's own window).
    virtual QCoro::Task<> retryTranscription(Transcription* entry, bool pasteResult = true);

    // Asks the whisper.cpp service to load and warm the current local model; returns at once.
    virtual void warmUpLocalModelInBackground(const QString& reason);

    // At quit: a dictation the store could not take yet gets one last try, so that room made meanwhile
    // is not wasted.
    void storeUnsavedDictations();
    // Whether a dictation of this run waits in memory for room on the disk (its entry's values are not
    // stored yet).
    bool hasUnsavedDictation() const;
    // Whether the last failed save of what waits failed for a full disk (rather than another fault).
    bool unsavedForLackOfRoom() const { return m_unsavedForLackOfRoom; }
    // Tries to store what waits now, before the regular retry (the user asks to quit: room may have been
    // made since). True when nothing waits any more; otherwise the regular retry goes on.
    bool storeUnsavedDictationsNow();

    // The launch reset, run once when the main window content first appears.
    QCoro::Task<> resetOnLaunch();
    void cleanupOrphanedRecordings();

    // The badge drawn over `base`: 128 × 128 with a red "REC" disc at the bottom right.
    static QImage badgedIcon(const QImage& base);

    // --- Model library (TranscriptionStateModelManager.cpp): which models exist and which one
    // dictation uses. Models are matched by name only.

    const QString& modelsDirectory() const { return m_modelsDirectory; }
    const QList<WhisperModel>& availableModels() const { return m_availableModels; }
    // Finds a model file among availableModels() by model name, for the whisper.cpp engine; holds the
    // controller weakly (after it is gone, nothing is found).
    std::function<std::optional<QString>(const QString& modelName)> modelFileLookup();
    const QList<TranscriptionModel>& allAvailableModels() const { return m_allAvailableModels; }
    const std::optional<TranscriptionModel>& currentTranscriptionModel() const { return m_currentTranscriptionModel; }
    bool isModelLoaded() const { return m_isModelLoaded; }
    // Whether a dictation could run on the model now: a local model needs its file on disk.
    bool isUsable(const TranscriptionModel& model) const;
    // The same for the current model; false when there is none.
    bool hasUsableModel() const;
    const std::optional<WhisperModel>& loadedLocalModel() const { return m_loadedLocalModel; }

    void loadAvailableModels();
    void refreshAllAvailableModels();
    void loadCurrentTranscriptionModel();
    void setDefaultTranscriptionModel(const TranscriptionModel& model);

    // --- Model files (TranscriptionStateModelFiles.cpp): downloads, imports and deletions. Each reports
    // its outcome in the log and the status notes; none throws.

    // Downloads a catalogue model into the models folder, lists it and, when none is current, selects
    // it. One download per model: a second call while one runs does nothing.
    virtual QCoro::Task<> downloadModel(LocalModel model);
    // Ends a running download of the model; no note, and its partial files are deleted.
    void cancelDownload(const QString& name);
    // What an import came to: the name of the model now in the models folder, or why there is none.
    struct ImportOutcome {
        std::optional<QString> modelName;
        QString failure;
    };
    // Copies a model file the user picked into the models folder, after checking it.
    QCoro::Task<ImportOutcome> importLocalModel(QString path);
    // Deletes a model file (or link) of the models folder and its encoder folder. False when nothing
    // was deleted: the file is gone or outside the folder, or it is the model of a running dictation.
    QCoro::Task<bool> deleteModel(WhisperModel model);

    // Why the last download or deletion of a model came to nothing, by model name: one whole sentence for
    // the model's card. It goes when the model's next download starts or its file is deleted.
    const QMap<QString, QString>& modelFailures() const { return m_modelFailures; }
    // Unfinished downloads kept in the models folder to be continued, by model name: the bytes kept.
    const QMap<QString, qint64>& partialDownloads() const { return m_partialDownloads; }
    // Deletes what an unfinished download of the model kept (its ".part" file and the note beside it, and
    // nothing else). False while the model downloads.
    bool discardPartialDownload(const QString& name);

    // Models whose download runs, from the click on: a download is under way before its first progress.
    const QSet<QString>& runningDownloads() const { return m_runningDownloads; }
    // Encoder archives exist for the macOS build only; the path is kept behind this switch (off).
    bool encoderDownloadsEnabled() const { return m_encoderDownloadsEnabled; }
    void setEncoderDownloadsEnabled(bool enabled) { m_encoderDownloadsEnabled = enabled; }
    // Whether a download of that model fetches an encoder archive after its model file.
    bool hasEncoderDownload(const QString& name) const;
    ModelDownloader& modelDownloader() { return *m_modelDownloader; }
    // The status notes and the performance guard the controller was built with, for the pages that act on
    // the model library.
    NotificationManager& notes() const { return m_notes; }
    TranscriptionPerformanceGuard& performanceGuard() const { return m_performanceGuard; }

Q_SIGNALS:
    void recordingStateChanged();
    void isMiniRecorderVisibleChanged();
    void shouldCancelRecordingChanged();
    void isLoadingModelChanged();
    void miniRecorderErrorChanged();
    void transcribeStartDateChanged();
    void isFloatingRecorderEnabledChanged();
    void isNotchRecorderEnabledChanged();
    void isMenuBarRecorderEnabledChanged();
    void activeAppChanged();
    void availableModelsChanged();
    void allAvailableModelsChanged();
    void currentTranscriptionModelChanged();
    void isModelLoadedChanged();
    void downloadProgressChanged();
    void runningDownloadsChanged();
    void modelFailuresChanged();
    void partialDownloadsChanged();

protected:
    void setRecordingState(RecordingState state);
    // Publishes a download's progress under its key (none removes the key); signals only a change.
    void setDownloadProgress(const QString& key, std::optional<double> value);
    // The second half of the dictation now under way, for the given pending entry.
    QCoro::Task<> transcribeAudio(Transcription* entry) { return transcribeAudio(entry, m_dictation); }
    // Ends a failed download: its progress goes, the log and the note say what failed, and the model's card
    // says it in a sentence (a cancel says nothing).
    void handleModelDownloadError(const LocalModel& model, ModelDownloadFailure failure, const QString& description);

private:
    struct PipelineRun;

    void setMiniRecorderVisible(bool visible);
    void setShouldCancelRecording(bool cancel);
    void setLoadingModel(bool loading);
    void setTranscribeStartDate(const QDateTime& date);
    void clearActiveApp();
    // Why the folder, made when missing, cannot hold recordings; nothing when it can.
    std::optional<QString> createDirectoryIfNeeded(const QString& folder);
    void handleSystemWake();
    // The note and the toast of a start that has no microphone to record.
    void refuseWithoutMicrophone();
    // Has the registry load the current model's engine, which keeps it.
    void prepareCurrentModelInBackground();
    double secondsSince(const QDateTime& moment) const;
    bool isAfterIdle() const;
    void deleteFile(const QString& path) const;
    // A recording nobody will keep (cancelled, too short, abandoned): its file goes, and so does its line
    // in the journal, so that no later start takes it for an interrupted dictation.
    void deleteRecording(const QString& path);
    // The recordings whose entries are now stored leave the journal: the history names them.
    void releaseStoredRecordings();
    // The recordings of dictations kept in memory for a full disk are converted once their entries are
    // stored, as those of dictations stored at once are.
    void convertRecordingsNowStored();

    QCoro::Task<> startRecording();
    // The hooks of a start the user knows of, run before its recording is committed; whether corrections
    // are learnt in this dictation.
    bool runStartHooks();
    // A new recording file in the recordings folder, named after a fresh UUID.
    QString newRecordingFile() const;
    // The dictation now starting (its serial taken) records into `file` since `startedAt`.
    void commitRecording(const QString& file, const QDateTime& startedAt);
    // Lists the file as under way and starts the recorder (with the live decode) into it.
    QCoro::Task<Result<void, Recorder::RecorderError>> beginCapture(QString file, Recorder::Announcement announcement);
    // What follows the recorder's start of a committed dictation: the failure, the abandoned start, or
    // the work after a good start. `returnedAt`: when the recorder's start returned.
    QCoro::Task<> finishStart(Result<void, Recorder::RecorderError> started, QString file, quint64 dictation,
                              QDateTime returnedAt, bool autoLearn);
    // The note of a recorder start that failed, naming its cause.
    void reportStartFailure(Recorder::RecorderError error);
    QCoro::Task<> stopRecording();
    // Ends a stop that makes no history entry, deleting the recording when there is one.
    QCoro::Task<> endWithoutEntry(std::optional<QString> file);
    QCoro::Task<> transcribeAudio(Transcription* entry, quint64 dictation);
    QCoro::Task<> finishPipeline(PipelineRun& run);
    void cleanUpAfterPipeline(quint64 dictation);
    void applyPerformanceGuard(double elapsed, double audioDuration, bool wasColdLoad, bool afterIdle,
                               const TranscriptionModel& model);
    // Removes a cancelled dictation's entry (when there is one) and deletes its recording.
    void discardCancelledEntry(Transcription* entry, const QString& audioPath);
    void startPasteTask(const QString& text, const std::optional<QString>& bundleID, bool activateFirst,
                        double delaySeconds);
    void startConversionTask(const QString& audioPath, Transcription* entry);
    // Converts the recording and points its entry at the M4A. False when this system cannot make M4A
    // files at all (so that a run of conversions stops).
    static QCoro::Task<bool> convertRecording(QPointer<TranscriptionState> self, QString source,
                                              QPointer<Transcription> entry);
    void adoptConvertedAudio(Transcription* entry, const QString& wavPath, const QString& m4aPath);
    double audioLengthSeconds(const QString& path) const;
    // How much audio the file really holds: a WAV by its samples (whatever its header claims), anything
    // else by what its container states; nothing when it cannot be read.
    std::optional<double> recordedSeconds(const QString& path) const;
    // Above RecordingFiles::kLongestRecordingSeconds.
    bool isTooLongToTakeIn(const QString& path) const;
    // What the recording of a dictation that came to no words held: silent when the silence gate stopped the
    // pass over it, otherwise as its level says. The views tell such a dictation by it.
    QCoro::Task<RecordingSound> soundOfRecording(QString audioPath, TranscriptionModel model);
    // Writes the result into the entry (when it still exists) and counts the dictation.
    void completeEntry(Transcription* entry, const QString& text, double audioSeconds, const TranscriptionModel& model,
                       double elapsed);
    void hideRecorderPanels();
    // Runs `operation` on the main thread as a task of its own, unless the controller is gone by then.
    void startDetached(QCoro::Task<> (TranscriptionState::*operation)());
    std::optional<QString> runCleanupChain(const QString& raw, const std::optional<QString>& bundleID, bool isRetry,
                                           const std::function<bool()>& isCancelled);
    void saveContext(const char* what);
    // Saves a dictation's entry; when the disk is full, says so once per dictation. The entry stays
    // unsaved in the context, where the history finds it, and its recording stays on disk; the save is
    // tried again every kUnsavedRetrySeconds until it succeeds.
    void saveEntry(const char* what);
    // True when nothing is left to store.
    bool retryUnsavedSave();
    // The next retry, unless one is due already.
    void scheduleUnsavedRetry();

    // Fetches the encoder archive and unpacks it; false after a failure that has been handled.
    QCoro::Task<bool> downloadEncoder(const LocalModel& model, WhisperModel& record);
    // Fetches the silence gate's voice-activity model from the model host, once, when it is not there.
    // Its failures are logged only: the app works without the gate.
    QCoro::Task<> downloadVoiceActivityModelIfMissing(QString baseAddress);
    // Sets (or with none, clears) the sentence on the model's card.
    void setModelFailure(const QString& name, std::optional<QString> sentence);
    // Lists the unfinished downloads kept in the models folder.
    void refreshPartialDownloads();
    // The name the user knows the model by.
    QString displayNameOf(const QString& name) const;

    // What becomes of a recording no entry names: deleted once old (unless it may be a dictation cut
    // off, which is recovered), or kept as an entry of its own. Answers the entries it made.
    enum class UnnamedRecordings { deleteWhenOld, adopt };
    QList<Transcription*> stageOrphanedFiles(UnnamedRecordings unnamed);
    // A failed entry for a recording, which a retry can transcribe.
    Transcription* adoptRecording(const QString& path, const QString& text, double seconds,
                                  const std::optional<QDateTime>& created);
    void stageInterruptedPending();
    // A conversion cut off leaves its partial file under a hidden name, and its entry naming the WAV.
    void removeUnfinishedConversions();
    // The complete entries' recordings still left as WAV that may be converted now, with their entries.
    QList<std::pair<QString, QPointer<Transcription>>> recordingsLeftAsWav();
    QCoro::Task<> convertRecordingsLeftAsWav();
    // File names of the recordings this run is writing (a dictation begun before the launch reset).
    QSet<QString> recordingsInUse() const;
    // Entries just taken back are spared: they show in the history for a run before their age counts.
    void stageRetention(const QList<Transcription*>& spared);
    void deleteEntriesWithAudio(const QList<Transcription*>& entries);
    enum class OrphanOutcome { recovered, empty, kept };
    // An unnamed recording that may be a dictation cut off: `made` is its new failed entry when it
    // holds audio.
    OrphanOutcome recoverInterruptedRecording(const QFileInfo& file, Transcription*& made);

    ModelContext& m_modelContext;
    Clock& m_clock;
    UserDefaults& m_defaults;
    NotificationCenter& m_notifications;
    NotificationManager& m_notes;
    TranscriptionPerformanceGuard& m_performanceGuard;
    std::function<bool()> m_systemSpeechInstalled;
    DictationPeers& m_peers;
    std::function<QString(const QString&)> m_paragraphFormatter;
    DataStoreOpening::Mode m_storeMode;

    RecordingState m_recordingState = RecordingState::idle;
    bool m_isMiniRecorderVisible = false;
    bool m_shouldCancelRecording = false;
    bool m_isLoadingModel = false;
    QString m_clipboardMessage;
    std::optional<QString> m_miniRecorderError;
    std::optional<QDateTime> m_transcribeStartDate;
    QMap<QString, double> m_downloadProgress;
    bool m_isFloatingRecorderEnabled = true;
    bool m_isNotchRecorderEnabled = false;
    bool m_isMenuBarRecorderEnabled = true;
    QIcon m_activeAppIcon;
    std::optional<QString> m_activeAppName;
    std::optional<QString> m_activeAppBundleID;

    struct QuietStart;
    // The quiet start under way (see beginQuietStart()), shared with the start that runs it.
    std::shared_ptr<QuietStart> m_quietStart;
    // Entries of this run's dictations not yet known to be stored, by recording.
    QMap<QString, QPointer<Transcription>> m_entriesBeingStored;
    // The entry of the dictation whose recognition runs, and its recording: a cancel discards them at once
    // rather than when recognition returns.
    QPointer<Transcription> m_transcribingEntry;
    QString m_transcribingAudio;

    bool m_recordingStartInFlight = false;
    bool m_abandonedPendingStart = false;
    std::optional<QString> m_recordedFile;
    std::optional<QDateTime> m_recordingStartDate;
    std::optional<QDateTime> m_lastTranscriptionFinished;
    bool m_wokeSinceLastTranscription = false;
    bool m_dockIconShowingRecording = false;
    // Counts dictations; see the class comment.
    quint64 m_dictation = 0;
    quint64 m_diskFullToldFor = 0;  // the dictation whose full disk was last told
    bool m_unsavedForLackOfRoom = false;
    ScheduledCall m_unsavedRetry;
    // The rewrite under way, if any; dismissing the recorders cancels it.
    CancellationToken m_polishCancel;

    const QString m_applicationFolder;
    const QString m_modelsDirectory;
    const QString m_recordingsDirectory;
    RecordingJournal m_journal;
    // File names of the WAVs being converted now.
    QSet<QString> m_conversionsUnderWay;
    // Complete dictations kept in memory for a full disk, by recording: converted once stored.
    QMap<QString, QPointer<Transcription>> m_conversionsAwaitingSave;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<TranscriptionServiceRegistry> m_serviceRegistry;
    std::unique_ptr<RecorderPanel> m_miniWindowManager;
    std::unique_ptr<RecorderPanel> m_notchWindowManager;

    QList<WhisperModel> m_availableModels;
    QList<TranscriptionModel> m_allAvailableModels;
    std::optional<TranscriptionModel> m_currentTranscriptionModel;
    bool m_isModelLoaded = false;
    std::optional<WhisperModel> m_loadedLocalModel;

    std::unique_ptr<ModelDownloader> m_modelDownloader;
    QSet<QString> m_runningDownloads;
    QMap<QString, QString> m_modelFailures;
    QMap<QString, qint64> m_partialDownloads;
    bool m_encoderDownloadsEnabled = false;
};
