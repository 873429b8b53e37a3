#pragma once

#include "audio/MediaPauseHook.h"
#include "platform/audio/NowPlayingInfo.h"
#include "platform/base/CancellationToken.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class Clock;
class MediaController;
class MediaRemote;
class UserDefaults;

// Pauses the now-playing media while a dictation records and plays it again afterwards, but only media
// this controller paused, only if the same player still owns the now-playing media and only if it is
// still paused and was not played in between: a user who pressed play (even if they paused again), a
// player that quit or another player that took over is left alone. Media comes back
// "audioResumptionDelay" seconds after the recorder's own unmute wait.
//
// Main thread only, like the resume task it runs.
class PlaybackController : public QObject, public MediaPauseHook {
    Q_OBJECT
    Q_PROPERTY(
        bool isPauseMediaEnabled READ isPauseMediaEnabled WRITE setPauseMediaEnabled NOTIFY isPauseMediaEnabledChanged)

public:
    static constexpr const char* kPauseMediaEnabledKey = "isPauseMediaEnabled";
    // The recording has just started: the pause waits for the start to settle (cue, key release) first.
    static constexpr std::chrono::milliseconds kPauseSettle{50};

    // Reads its resume delay from `mediaController`, so media never returns before the output does.
    PlaybackController(MediaRemote& remote, const MediaController& mediaController, UserDefaults& defaults,
                       Clock& clock, QObject* parent = nullptr);
    ~PlaybackController() override;

    // The process's controller, on the session bus, the system clock and the standard defaults.
    static PlaybackController& shared();

    bool isPauseMediaEnabled() const { return m_isPauseMediaEnabled; }
    // Stored, and starts or stops following the players.
    void setPauseMediaEnabled(bool enabled);

    // What the latest report said.
    bool isMediaPlaying() const { return m_isMediaPlaying; }

    // Right after recording has started, before the output is muted. The pause goes out after
    // kPauseSettle, unless the recording has already stopped by then.
    QCoro::Task<> pauseMedia() override;
    // When recording stops, after the output's unmute; returns once the resume happened or was skipped.
    QCoro::Task<> resumeMedia() override;
    // At the stop itself: a pause still in its settle is dropped, and with it the player it would have
    // paused, so that neither a pause nor a play reaches it.
    void withdrawPendingPause() override;

Q_SIGNALS:
    void isPauseMediaEnabledChanged();

private:
    void applySwitch(bool enabled);
    void forgetPausedMedia();
    void setupMediaControllerCallbacks();
    void stopMediaTracking();
    bool isAppStillRunning(const QString& owner) const;

    MediaRemote& m_remote;
    const MediaController& m_mediaController;
    UserDefaults& m_defaults;
    Clock& m_clock;

    bool m_isPauseMediaEnabled = true;
    bool m_wasPlayingWhenRecordingStarted = false;  // we paused media for the current recording
    bool m_isMediaPlaying = false;
    std::optional<NowPlayingInfo> m_lastKnownTrackInfo;
    std::optional<QString> m_originalMediaAppBundleId;  // the player we paused
    // Since our pause: the player was seen paused, and then seen playing again (the user took over).
    bool m_sawOurPauseTakeEffect = false;
    bool m_userResumedMeanwhile = false;
    std::optional<CancellationToken> m_pauseTask;  // a pause still in its settle
    std::optional<CancellationToken> m_resumeTask;
};
