#pragma once

#include "audio/AudioMeter.h"
#include "audio/AudioSetupQueue.h"
#include "audio/CoreAudioRecorderError.h"
#include "core/NotificationType.h"
#include "platform/base/CancellationToken.h"
#include "platform/base/Clock.h"
#include "platform/base/Result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class AudioDeviceManager;
class AudioHal;
class LiveAudioFeed;
class CoreAudioRecorder;
class MediaPauseHook;
class NotificationCenter;
class NotificationManager;
class OutputMuteHook;
class RecordingFinalizeSignal;
class ToastPresenter;
class UserDefaults;
struct Notification;

// The main thread's face of audio capture: starts a recording into a named WAV file, stops it, and
// tells when the file is complete; keeps the microphone warm in standby between recordings when the
// user asks for it ("KeepMicReady"); publishes the input level; warns when a recording hears nothing;
// pauses media and mutes the output while recording; reacts to microphones that change or vanish.
// The dictation controller's calls are virtual so that its tests can script a recorder.
//
// Threads: every member function and every signal belongs to the main thread. The capture engine runs
// on the serial audio set-up queue, which this object owns; results come back by queued calls.
class Recorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(AudioMeter audioMeter READ audioMeter NOTIFY audioMeterChanged)
    Q_PROPERTY(bool isInStandby READ isInStandby NOTIFY isInStandbyChanged)

public:
    // Why a start failed; the dictation controller words it.
    enum class RecorderError {
        couldNotStartRecording,    // the microphone would not record
        audioServiceStopped,       // the sound server does not answer
        recordingsFolderUnusable,  // the recording file cannot be made there (no folder, not a folder, read-only)
        diskFull,                  // no room for the recording file
    };
    // The cause of a failed engine start, as the user can act on it.
    static RecorderError errorFor(const CoreAudioRecorderError& failure);

    static constexpr const char* kKeepMicReadyKey = "KeepMicReady";
    static constexpr const char* kLastUsedMicrophoneKey = "lastUsedMicrophoneDeviceID";
    // About one display frame: the indicators' level bars move smoothly without loading the main thread.
    static constexpr std::chrono::milliseconds kMeterRefreshInterval{17};
    // Long enough for anyone who meant to speak to have started; the second check catches a microphone
    // that was muted or dead all along and a user who missed the first note.
    static constexpr std::chrono::seconds kFirstNoAudioCheck{5};
    static constexpr std::chrono::seconds kSecondNoAudioCheck{17};
    // Lets a burst of device news settle before acting on it once.
    static constexpr std::chrono::milliseconds kDeviceChangeSettle{200};
    // A teardown slower than this is worth a line in the log: the server or the device was stuck.
    static constexpr std::chrono::seconds kSlowTeardown{1};
    static constexpr double kInfoNoteSeconds = 3.0;
    static constexpr double kErrorNoteSeconds = 3.0;
    static constexpr double kNoAudioNoteSeconds = 3.0;
    static constexpr double kErrorToastSeconds = 10.0;
    static constexpr const char* kDiskFullText = "Not enough disk space: the recording stopped early.";

    struct Services {
        AudioHal& hal;
        AudioDeviceManager& deviceManager;
        Clock& clock;
        UserDefaults& defaults;
        NotificationCenter& notifications;
        NotificationManager& notes;
        ToastPresenter& toasts;
        MediaPauseHook& mediaPause;
        OutputMuteHook& outputMute;

        // The process's shared ones: media pause and output mute through their controllers.
        static Services standard();
    };

    explicit Recorder(Services services, QObject* parent = nullptr);
    // Closes any recording (its file complete) and releases the microphone before returning.
    ~Recorder() override;

    AudioMeter audioMeter() const { return m_audioMeter; }
    // The devices this recorder records from (and the sound server behind them).
    AudioDeviceManager& deviceManager() const { return m_deviceManager; }
    // The engine was put in standby and has not been released since; the controller then dates a
    // recording's start by the lookback earlier.
    virtual bool isInStandby() const { return m_isInStandby; }

    // Starts the engine in standby on the current device, in the background. While a recording runs it
    // only notes the wish: the stop that ends the recording applies the then-current "KeepMicReady".
    virtual void enterStandby();
    // Releases the microphone when in standby (or on its way there); deferred like enterStandby().
    void exitStandby();

    // Whether the user is to know of a recording from its start. A quiet one records all the same, but
    // publishes no level, pauses no media and mutes no output until announceRecording(): a press that
    // may still turn out to be part of a shortcut must leave no trace, yet lose no word.
    enum class Announcement { now, later };

    // Returns once the engine records into the file, or with why it could not. `liveFeed`, when given,
    // gets the recording's samples as they come (see LiveAudioFeed) and is finished with the file.
    virtual QCoro::Task<Result<void, RecorderError>> startRecording(QString outputFile,
                                                                    std::shared_ptr<LiveAudioFeed> liveFeed = {},
                                                                    Announcement announcement = Announcement::now);
    // The quiet recording under way becomes one the user knows of: its level, the media pause and the
    // output mute begin (at once, or when a start still under way returns). Nothing otherwise.
    virtual void announceRecording();
    // Returns at once; the file is completed shortly after on the set-up queue. Media and output are
    // restored only after a recording that was announced: a quiet one touched neither.
    virtual void stopRecording();
    // Returns when no stop is pending, when the pending stop's file is complete, or after 5 s at most.
    virtual QCoro::Task<> waitForRecordingFinalized();
    // The latest recording ended early because the disk was full (its file holds what was written until
    // then); until the next start. Whoever tells the user more about that dictation says this too.
    virtual bool stoppedForFullDisk() const { return m_stoppedForFullDisk; }

    // Returns once everything queued on the set-up queue so far has run (orderly shutdown, tests).
    QCoro::Task<> drainSetupQueue();

    // For a quit, on the main thread, which waits here: the recording under way (if any) is completed
    // with everything the microphone heard up to now, its header final, before the process ends. A
    // set-up queue stuck on the sound server is given up on after `limit`; the file then keeps what
    // its last periodic update says, and the samples written after it for a repair to find.
    void completeRecordingBeforeQuit(std::chrono::milliseconds limit = kQuitCompletionLimit);
    static constexpr std::chrono::milliseconds kQuitCompletionLimit{2000};

Q_SIGNALS:
    void audioMeterChanged();
    void isInStandbyChanged();

private:
    enum class StandbyWish { none, enter, exit };

    // What a recording the user knows of shows and does: the microphone's name when it changed, the
    // level, and, once the engine records, the media pause, the output mute and the silence checks.
    void beginAnnouncedRecording();
    void beginMediaMuteAndChecks();
    void updateAudioMeter();
    void setAudioMeter(const AudioMeter& meter);
    void setInStandby(bool inStandby);
    void showNote(const QString& title, NotificationType type, double seconds);
    void handleDeviceSwitchNotification(const Notification& notification);
    void handleRecordingError(const CoreAudioRecorderError& error);
    // Ends the dictation once the recording file finds the disk full, telling the user why.
    void endIfDiskFull();
    QString availableDeviceName(std::uint32_t id) const;

    static QCoro::Task<> runMeterLoop(Recorder* self, CancellationToken token);
    static QCoro::Task<> runNoAudioChecks(Recorder* self, CancellationToken token);
    static QCoro::Task<> runMediaMute(MediaPauseHook& media, OutputMuteHook& output, CancellationToken token);
    static QCoro::Task<> runAudioRestoration(MediaPauseHook& media, OutputMuteHook& output, CancellationToken token);
    static QCoro::Task<> handleDeviceChange(Recorder* self);
    static QCoro::Task<> handleDeviceSwitch(Recorder* self, std::uint32_t deviceId);

    AudioDeviceManager& m_deviceManager;
    Clock& m_clock;
    UserDefaults& m_defaults;
    NotificationCenter& m_notifications;
    NotificationManager& m_notes;
    ToastPresenter& m_toasts;
    MediaPauseHook& m_mediaPause;
    OutputMuteHook& m_outputMute;

    // Declared before the engine so that it is destroyed after the queue has drained the engine's end.
    std::shared_ptr<RecordingFinalizeSignal> m_finalizeSignal;
    // Owned by the set-up thread, where it lives and is deleted; read here only for its meters and flag.
    CoreAudioRecorder* m_engine;
    std::unique_ptr<AudioSetupQueue> m_setupQueue;

    // Each cancelled when its task is replaced or ends, and all of them when the recorder goes: a task
    // looks at its token before it touches the recorder again after a wait.
    std::optional<CancellationToken> m_audioLevelCheckTask;
    std::optional<CancellationToken> m_audioMeterUpdateTask;
    std::optional<CancellationToken> m_audioRestorationTask;
    std::optional<CancellationToken> m_mediaMuteTask;

    AudioMeter m_audioMeter;
    bool m_hasDetectedAudioInCurrentSession = false;
    // From a start's success to its stop or the full disk's notice.
    bool m_watchingForFullDisk = false;
    bool m_stoppedForFullDisk = false;
    bool m_isInStandby = false;
    bool m_isReconfiguring = false;

    // From a start request to its stop: standby changes meanwhile are held back (see enterStandby()).
    bool m_recordingRequested = false;
    StandbyWish m_deferredStandby = StandbyWish::none;
    // Counts starts and stops, so that a start answered after its own stop does not pause media that
    // the stop has already restored.
    std::uint64_t m_session = 0;
    // The recording under way is known to the user (see Announcement); true while none runs.
    bool m_announced = true;
    // The engine records for the current session (its start has returned successfully).
    bool m_captureStarted = false;
};
