#include "audio/Recorder.h"

#include "audio/AudioDeviceManager.h"
#include "audio/CoreAudioRecorder.h"
#include "audio/MediaController.h"
#include "audio/MediaPauseHook.h"
#include "audio/OutputMuteHook.h"
#include "audio/PlaybackController.h"
#include "audio/RecordingFinalizeSignal.h"
#include "audio/ToastPresenter.h"
#include "core/AppNotifications.h"
#include "core/NotificationManager.h"
#include "core/SettingsKeys.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"

#include <QMetaObject>
#include <QPointer>

#include <cerrno>
#include <future>
#include <utility>

QUELVOX_LOGGING_CATEGORY(lcRecorder, "Recorder")

namespace {

void cancelTask(std::optional<CancellationToken>& task) {
    if (task) {
        task->cancel();
        task.reset();
    }
}

CancellationToken startTask(std::optional<CancellationToken>& task) {
    task = CancellationToken();
    return *task;
}

}  // namespace

Recorder::Services Recorder::Services::standard() {
    AudioDeviceManager& devices = AudioDeviceManager::shared();
    return Services{devices.hal(),
                    devices,
                    Clock::system(),
                    UserDefaults::standard(),
                    NotificationCenter::defaultCenter(),
                    NotificationManager::shared(),
                    ToastPresenter::shared(),
                    PlaybackController::shared(),
                    MediaController::shared().outputMuteHook()};
}

Recorder::Recorder(Services services, QObject* parent)
    : QObject(parent),
      m_deviceManager(services.deviceManager),
      m_clock(services.clock),
      m_defaults(services.defaults),
      m_notifications(services.notifications),
      m_notes(services.notes),
      m_toasts(services.toasts),
      m_mediaPause(services.mediaPause),
      m_outputMute(services.outputMute),
      m_finalizeSignal(RecordingFinalizeSignal::create(services.clock)),
      m_engine(new CoreAudioRecorder(services.hal)),
      m_setupQueue(std::make_unique<AudioSetupQueue>()) {
    // Its stream events and its header timer then run on the set-up thread, like its operations.
    m_engine->moveToThread(m_setupQueue->thread());

    m_notifications.addObserver(AudioDeviceManager::kDeviceChangedNotification, this,
                                [this](const Notification&) { handleDeviceChange(this); });
    m_notifications.addObserver(
        AppNotifications::audioDeviceSwitchRequired, this,
        [this](const Notification& notification) { handleDeviceSwitchNotification(notification); });
}

Recorder::~Recorder() {
    cancelTask(m_audioLevelCheckTask);
    cancelTask(m_audioMeterUpdateTask);
    cancelTask(m_audioRestorationTask);
    cancelTask(m_mediaMuteTask);
    m_notifications.removeObservers(this);
    CoreAudioRecorder* engine = m_engine;
    m_setupQueue->post([engine] {
        engine->stopFully();
        delete engine;
    });
    // Drains the queue: every job that may post back to this object has run before it is gone.
    m_setupQueue.reset();
}

void Recorder::showNote(const QString& title, NotificationType type, double seconds) {
    m_notes.showNotification(title, type, seconds);
}

QString Recorder::availableDeviceName(std::uint32_t id) const {
    for (const AudioInputDevice& device : m_deviceManager.availableDevices()) {
        if (device.id == id) {
            return device.name;
        }
    }
    return QString();
}

void Recorder::setAudioMeter(const AudioMeter& meter) {
    if (meter != m_audioMeter) {
        m_audioMeter = meter;
        Q_EMIT audioMeterChanged();
    }
}

void Recorder::setInStandby(bool inStandby) {
    if (inStandby != m_isInStandby) {
        m_isInStandby = inStandby;
        Q_EMIT isInStandbyChanged();
    }
}

void Recorder::updateAudioMeter() {
    // Two separate readings, each under the engine's meter lock: they may come from consecutive blocks.
    const float average = m_engine->averagePowerDb();
    const float peak = m_engine->peakPowerDb();
    if (AudioMeter::indicatesAudio(average)) {
        m_hasDetectedAudioInCurrentSession = true;
    }
    setAudioMeter(AudioMeter::fromLevels(average, peak));
}

QCoro::Task<> Recorder::runMeterLoop(Recorder* self, CancellationToken token) {
    Clock& clock = self->m_clock;
    while (!token.isCancelled()) {
        self->updateAudioMeter();
        self->endIfDiskFull();
        co_await clock.sleep(kMeterRefreshInterval, token);
    }
}

void Recorder::endIfDiskFull() {
    if (!m_watchingForFullDisk) {
        return;
    }
    const int error = m_engine->recordingWriteError();
    if (error != ENOSPC && error != EDQUOT) {
        return;
    }
    // Nothing more reaches the file: the dictation ends with what it holds, as if the key were let go.
    m_watchingForFullDisk = false;
    m_stoppedForFullDisk = true;
    qCWarning(lcRecorder, "The disk is full: the recording ends with the audio written so far");
    m_toasts.show(QString::fromLatin1(kDiskFullText), NotificationType::error, kErrorToastSeconds);
    m_notifications.post(AppNotifications::toggleMiniRecorder);
}

QCoro::Task<> Recorder::runNoAudioChecks(Recorder* self, CancellationToken token) {
    Clock& clock = self->m_clock;
    co_await clock.sleep(kFirstNoAudioCheck, token);
    if (token.isCancelled() || self->m_hasDetectedAudioInCurrentSession) {
        co_return;
    }
    self->showNote(QStringLiteral("No Audio Detected"), NotificationType::warning, kNoAudioNoteSeconds);
    co_await clock.sleep(kSecondNoAudioCheck - kFirstNoAudioCheck, token);
    if (token.isCancelled() || self->m_hasDetectedAudioInCurrentSession) {
        co_return;
    }
    self->showNote(QStringLiteral("No Audio Detected"), NotificationType::warning, kNoAudioNoteSeconds);
}

QCoro::Task<> Recorder::runMediaMute(MediaPauseHook& media, OutputMuteHook& output, CancellationToken token) {
    if (token.isCancelled()) {
        co_return;
    }
    co_await media.pauseMedia();
    if (token.isCancelled()) {
        co_return;
    }
    co_await output.muteSystemAudio();
}

QCoro::Task<> Recorder::runAudioRestoration(MediaPauseHook& media, OutputMuteHook& output, CancellationToken token) {
    if (token.isCancelled()) {
        co_return;
    }
    co_await output.unmuteSystemAudio();
    if (token.isCancelled()) {
        co_return;
    }
    co_await media.resumeMedia();
}

QCoro::Task<Result<void, Recorder::RecorderError>> Recorder::startRecording(QString outputFile,
                                                                            std::shared_ptr<LiveAudioFeed> liveFeed,
                                                                            Announcement announcement) {
    m_recordingRequested = true;
    const std::uint64_t session = ++m_session;
    m_deviceManager.setRecordingActive(true);
    m_announced = false;
    m_captureStarted = false;

    m_hasDetectedAudioInCurrentSession = false;
    // Only the file this start opens counts: until then the engine may still hold the last one.
    m_watchingForFullDisk = false;
    m_stoppedForFullDisk = false;
    const std::uint32_t deviceId = m_deviceManager.getCurrentDevice();

    cancelTask(m_audioLevelCheckTask);
    cancelTask(m_audioMeterUpdateTask);
    if (announcement == Announcement::now) {
        beginAnnouncedRecording();
    }

    CoreAudioRecorder* engine = m_engine;
    // A named awaiter: GCC 12 destroys a capturing lambda written inside a co_await operand twice.
    auto starting = m_setupQueue->run(this, [engine, outputFile, deviceId, liveFeed] {
        return engine->startRecording(outputFile, deviceId, liveFeed);
    });
    const CoreAudioRecorderResult started = co_await starting;

    if (started) {
        // A stop that came while the engine was starting has already restored media and output: pausing
        // them now would leave them paused after the dictation.
        if (session == m_session) {
            m_watchingForFullDisk = true;
            m_captureStarted = true;
            if (m_announced) {
                beginMediaMuteAndChecks();
            }
        }
        co_return {};
    }

    const CoreAudioRecorderError& failure = started.error();
    qCCritical(lcRecorder, "Failed to create audio recorder: %s", qUtf8Printable(failure.description()));
    // Unless a stop or a newer start came meanwhile, which this stop would wrongly end.
    if (session == m_session) {
        stopRecording();
    }
    co_return errorFor(failure);
}

Recorder::RecorderError Recorder::errorFor(const CoreAudioRecorderError& failure) {
    if (failure.isAudioServiceStopped()) {
        return RecorderError::audioServiceStopped;
    }
    using Kind = CoreAudioRecorderError::Kind;
    if (failure.kind != Kind::fileSystem && failure.kind != Kind::failedToCreateFile &&
        failure.kind != Kind::failedToSetFileFormat) {
        return RecorderError::couldNotStartRecording;
    }
    // The file steps carry the system's error number.
    const int code = failure.fileError ? failure.fileError->code : failure.status;
    return code == ENOSPC || code == EDQUOT ? RecorderError::diskFull : RecorderError::recordingsFolderUnusable;
}

void Recorder::announceRecording() {
    if (!m_recordingRequested || m_announced) {
        return;
    }
    beginAnnouncedRecording();
    if (m_captureStarted) {
        beginMediaMuteAndChecks();
    }
}

void Recorder::beginAnnouncedRecording() {
    m_announced = true;
    const std::uint32_t noted = m_deviceManager.getCurrentDevice();
    const QString lastUsedKey = QString::fromLatin1(kLastUsedMicrophoneKey);
    const QString notedText = QString::number(noted);
    if (!m_defaults.contains(lastUsedKey) || m_defaults.string(lastUsedKey) != notedText) {
        if (const QString name = availableDeviceName(noted); !name.isNull()) {
            showNote(QStringLiteral("Using: ") + name, NotificationType::info, kInfoNoteSeconds);
        }
    }
    m_defaults.setString(lastUsedKey, notedText);
    cancelTask(m_audioMeterUpdateTask);
    runMeterLoop(this, startTask(m_audioMeterUpdateTask));
}

void Recorder::beginMediaMuteAndChecks() {
    cancelTask(m_audioRestorationTask);
    cancelTask(m_mediaMuteTask);
    runMediaMute(m_mediaPause, m_outputMute, startTask(m_mediaMuteTask));
    runNoAudioChecks(this, startTask(m_audioLevelCheckTask));
}

void Recorder::stopRecording() {
    ++m_session;
    m_watchingForFullDisk = false;
    cancelTask(m_audioLevelCheckTask);
    cancelTask(m_audioMeterUpdateTask);
    cancelTask(m_mediaMuteTask);
    // A pause still waiting for the start to settle must not go out now that the recording is over: it
    // would pause the player after the dictation, and the resume would then play it again.
    m_mediaPause.withdrawPendingPause();
    const bool wasAnnounced = std::exchange(m_announced, true);
    m_captureStarted = false;

    // Read now, not when the recording began: the user may have changed it while speaking.
    const bool keepMicReady =
        m_defaults.boolValue(SettingsKeys::keepMicReady, SettingsKeys::boolDefault(SettingsKeys::keepMicReady));
    m_recordingRequested = false;
    m_deferredStandby = StandbyWish::none;

    m_finalizeSignal->markPending();
    CoreAudioRecorder* engine = m_engine;
    std::shared_ptr<RecordingFinalizeSignal> finalize = m_finalizeSignal;
    if (keepMicReady) {
        m_setupQueue->post([this, engine, finalize] {
            engine->stopRecording();
            finalize->fire();
            // The engine stays up in standby after the recording, even when it was never put there (no
            // microphone at launch): said so, so that "Keep Microphone Ready" turned off releases it.
            const bool inStandby = engine->isRunning();
            QMetaObject::invokeMethod(
                this,
                [this, inStandby] {
                    if (inStandby && !m_isInStandby) {
                        qCInfo(lcRecorder, "Standby active");
                    }
                    setInStandby(inStandby);
                },
                Qt::QueuedConnection);
        });
    } else {
        m_setupQueue->post([this, engine, finalize] {
            engine->stopRecording();
            // Before the teardown, which can be slow: recognition needs only the file.
            finalize->fire();
            const auto began = std::chrono::steady_clock::now();
            engine->stopFully();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
            QMetaObject::invokeMethod(
                this,
                [this, seconds = took.count()] {
                    setInStandby(false);
                    if (seconds > std::chrono::duration<double>(kSlowTeardown).count()) {
                        qCCritical(lcRecorder, "AudioUnit teardown took %.2fs (blocked closing the record stream)",
                                   seconds);
                    }
                },
                Qt::QueuedConnection);
        });
    }

    setAudioMeter(AudioMeter{});
    // The previous restoration, if any, is replaced without being cancelled: it finishes its work. A
    // quiet recording paused and muted nothing, so there is nothing of its own to restore.
    if (wasAnnounced) {
        runAudioRestoration(m_mediaPause, m_outputMute, startTask(m_audioRestorationTask));
    }
    m_deviceManager.setRecordingActive(false);
}

QCoro::Task<> Recorder::waitForRecordingFinalized() {
    co_await m_finalizeSignal->wait();
}

QCoro::Task<> Recorder::drainSetupQueue() {
    auto drained = m_setupQueue->run(this, [] {});
    co_await drained;
}

void Recorder::completeRecordingBeforeQuit(std::chrono::milliseconds limit) {
    auto completed = std::make_shared<std::promise<void>>();
    std::future<void> done = completed->get_future();
    CoreAudioRecorder* engine = m_engine;
    // The catch-up takes the larger part of the limit; what is left covers the jobs queued before it.
    m_setupQueue->post([engine, completed, catchUp = limit / 2] {
        engine->completeRecordingForQuit(catchUp);
        completed->set_value();
    });
    if (done.wait_for(limit) != std::future_status::ready) {
        qCWarning(lcRecorder, "The recording could not be completed before quitting; the next start repairs it");
    }
}

void Recorder::enterStandby() {
    if (m_recordingRequested) {
        // Switching the engine back to standby now would send the rest of this recording to the ring.
        m_deferredStandby = StandbyWish::enter;
        qCInfo(lcRecorder, "Standby change held back until the recording ends");
        return;
    }
    const std::uint32_t deviceId = m_deviceManager.getCurrentDevice();
    if (deviceId == 0) {
        qCCritical(lcRecorder, "Cannot enter standby - no audio device available");
        return;
    }
    CoreAudioRecorder* engine = m_engine;
    m_setupQueue->post([this, engine, deviceId] {
        const CoreAudioRecorderResult entered = engine->enterStandby(deviceId);
        QMetaObject::invokeMethod(
            this,
            [this, entered] {
                if (entered) {
                    setInStandby(true);
                    qCInfo(lcRecorder, "Standby active");
                } else {
                    qCCritical(lcRecorder, "Failed to enter standby: %s",
                               qUtf8Printable(entered.error().description()));
                    setInStandby(false);
                }
            },
            Qt::QueuedConnection);
    });
}

void Recorder::exitStandby() {
    if (m_recordingRequested) {
        // A full stop now would end this recording; its own stop releases the microphone instead.
        m_deferredStandby = StandbyWish::exit;
        qCInfo(lcRecorder, "Standby change held back until the recording ends");
        return;
    }
    // Asked of the engine itself, not of what this side last heard: a stream a recording left open
    // may not have been reported yet, and must be released all the same.
    CoreAudioRecorder* engine = m_engine;
    m_setupQueue->post([this, engine] {
        const bool wasRunning = engine->isRunning();
        engine->stopFully();
        QMetaObject::invokeMethod(
            this,
            [this, wasRunning] {
                setInStandby(false);
                if (wasRunning) {
                    qCInfo(lcRecorder, "Standby deactivated - mic released");
                }
            },
            Qt::QueuedConnection);
    });
}

QCoro::Task<> Recorder::handleDeviceChange(Recorder* recorder) {
    if (recorder->m_isReconfiguring) {
        co_return;
    }
    recorder->m_isReconfiguring = true;
    QPointer<Recorder> self(recorder);
    Clock& clock = recorder->m_clock;
    co_await clock.sleep(kDeviceChangeSettle);
    Recorder* const alive = self.data();
    if (alive == nullptr) {
        co_return;
    }
    if (alive->m_engine->isRecording()) {
        // Ends the dictation through the controller, as if the recording key had been pressed.
        alive->m_notifications.post(AppNotifications::toggleMiniRecorder);
    } else if (alive->m_isInStandby &&
               alive->m_defaults.boolValue(SettingsKeys::keepMicReady,
                                           SettingsKeys::boolDefault(SettingsKeys::keepMicReady))) {
        alive->enterStandby();
    }
    alive->m_isReconfiguring = false;
}

void Recorder::handleDeviceSwitchNotification(const Notification& notification) {
    if (const auto deviceId = AppNotifications::requiredDeviceId(notification)) {
        handleDeviceSwitch(this, *deviceId);
    }
}

QCoro::Task<> Recorder::handleDeviceSwitch(Recorder* self, std::uint32_t deviceId) {
    if (self->m_isReconfiguring) {
        co_return;
    }
    self->m_isReconfiguring = true;
    qCInfo(lcRecorder, "Device switch required: switching to device %u", deviceId);

    CoreAudioRecorder* engine = self->m_engine;
    // Resumed only while the recorder exists.
    auto switching = self->m_setupQueue->run(self, [engine, deviceId] { return engine->switchDevice(deviceId); });
    const CoreAudioRecorderResult switched = co_await switching;
    if (switched) {
        if (const QString name = self->availableDeviceName(deviceId); !name.isNull()) {
            self->showNote(QStringLiteral("Switched to: ") + name, NotificationType::info, kInfoNoteSeconds);
        }
        qCInfo(lcRecorder, "Successfully switched recording to device %u", deviceId);
    } else {
        qCCritical(lcRecorder, "Failed to switch device: %s", qUtf8Printable(switched.error().description()));
        self->handleRecordingError(switched.error());
    }
    self->m_isReconfiguring = false;
}

void Recorder::handleRecordingError(const CoreAudioRecorderError& error) {
    const QString description = error.description();
    qCCritical(lcRecorder, "Recording error occurred: %s", qUtf8Printable(description));
    stopRecording();
    showNote(QStringLiteral("Recording Failed: ") + description, NotificationType::error, kErrorNoteSeconds);
    m_toasts.show(description, NotificationType::error, kErrorToastSeconds);
}
