#include "audio/PlaybackController.h"

#include "audio/MediaController.h"
#include "platform/audio/MediaRemote.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"

#include <QPointer>

namespace {

const QString kPauseMediaEnabled = QString::fromLatin1(PlaybackController::kPauseMediaEnabledKey);

}  // namespace

PlaybackController::PlaybackController(MediaRemote& remote, const MediaController& mediaController,
                                       UserDefaults& defaults, Clock& clock, QObject* parent)
    : QObject(parent), m_remote(remote), m_mediaController(mediaController), m_defaults(defaults), m_clock(clock) {
    m_isPauseMediaEnabled = m_defaults.boolValue(kPauseMediaEnabled, true);
    setupMediaControllerCallbacks();
    if (m_isPauseMediaEnabled) {
        m_remote.startListening();
    }
    // The settings page may write the key directly; the controller follows it either way.
    m_defaults.observe(kPauseMediaEnabled, this,
                       [this] { applySwitch(m_defaults.boolValue(kPauseMediaEnabled, true)); });
}

PlaybackController::~PlaybackController() {
    if (m_resumeTask) {
        m_resumeTask->cancel();
    }
}

PlaybackController& PlaybackController::shared() {
    // Lives as long as the process: a resume may still be pending while it exits.
    static auto* remote = new MediaRemote();
    static auto* controller =
        new PlaybackController(*remote, MediaController::shared(), UserDefaults::standard(), Clock::system());
    return *controller;
}

void PlaybackController::setPauseMediaEnabled(bool enabled) {
    m_defaults.setBool(kPauseMediaEnabled, enabled);
    applySwitch(enabled);
}

void PlaybackController::applySwitch(bool enabled) {
    if (enabled == m_isPauseMediaEnabled) {
        return;
    }
    m_isPauseMediaEnabled = enabled;
    if (enabled) {
        m_remote.startListening();
    } else {
        stopMediaTracking();
    }
    Q_EMIT isPauseMediaEnabledChanged();
}

void PlaybackController::setupMediaControllerCallbacks() {
    // Tied to this object, so a report can never reach a destroyed controller.
    connect(&m_remote, &MediaRemote::nowPlayingChanged, this, [this] {
        const std::optional<NowPlayingInfo> info = m_remote.nowPlaying();
        m_isMediaPlaying = info && info->isPlaying == true;
        m_lastKnownTrackInfo = info;
        // Until our pause shows, "playing" is only the state it was in; after that it is the user's doing.
        if (m_wasPlayingWhenRecordingStarted && info && info->owner == m_originalMediaAppBundleId) {
            if (info->isPlaying == false) {
                m_sawOurPauseTakeEffect = true;
            } else if (info->isPlaying == true && m_sawOurPauseTakeEffect) {
                m_userResumedMeanwhile = true;
            }
        }
    });
}

void PlaybackController::stopMediaTracking() {
    m_remote.stopListening();
    m_isMediaPlaying = false;
    m_lastKnownTrackInfo.reset();
    forgetPausedMedia();
}

void PlaybackController::forgetPausedMedia() {
    m_wasPlayingWhenRecordingStarted = false;
    m_originalMediaAppBundleId.reset();
    m_sawOurPauseTakeEffect = false;
    m_userResumedMeanwhile = false;
}

bool PlaybackController::isAppStillRunning(const QString& owner) const {
    return m_remote.isOwnerRunning(owner);
}

void PlaybackController::withdrawPendingPause() {
    if (m_pauseTask) {
        m_pauseTask->cancel();
        m_pauseTask.reset();
        forgetPausedMedia();
    }
}

QCoro::Task<> PlaybackController::pauseMedia() {
    // Back-to-back dictations: media the previous one paused stays paused through this one.
    if (m_resumeTask) {
        m_resumeTask->cancel();
        m_resumeTask.reset();
    }
    withdrawPendingPause();
    forgetPausedMedia();

    if (!m_isPauseMediaEnabled || !m_isMediaPlaying || !m_lastKnownTrackInfo ||
        m_lastKnownTrackInfo->isPlaying != true || !m_lastKnownTrackInfo->owner) {
        co_return;
    }
    m_wasPlayingWhenRecordingStarted = true;
    m_originalMediaAppBundleId = m_lastKnownTrackInfo->owner;

    CancellationToken token;
    m_pauseTask = token;
    QPointer<PlaybackController> self(this);
    co_await m_clock.sleep(kPauseSettle, token);
    if (PlaybackController* const controller = self.data(); controller != nullptr && !token.isCancelled()) {
        // Not withdrawn, so still the pending one: from now on it has gone out.
        controller->m_pauseTask.reset();
        controller->m_remote.pause();
    }
}

QCoro::Task<> PlaybackController::resumeMedia() {
    // A recording that ended within the settle never paused anything: its pause must not go out after it.
    withdrawPendingPause();
    const bool wasPlaying = m_wasPlayingWhenRecordingStarted;
    const bool userResumed = m_userResumedMeanwhile;
    const std::optional<QString> owner = m_originalMediaAppBundleId;
    const Clock::Duration delay = Clock::seconds(m_mediaController.audioResumptionDelay());
    // Cleared before any wait rather than after it: a recording that starts meanwhile records its own
    // paused player here, which must survive this resume's end.
    forgetPausedMedia();

    const bool stillOurs = m_isPauseMediaEnabled && wasPlaying && !userResumed && owner && m_lastKnownTrackInfo &&
                           m_lastKnownTrackInfo->owner == owner && m_lastKnownTrackInfo->isPlaying == false &&
                           isAppStillRunning(*owner);
    if (!stillOurs) {
        co_return;
    }

    CancellationToken token;
    m_resumeTask = token;
    QPointer<PlaybackController> self(this);
    if (delay > Clock::Duration::zero()) {
        co_await m_clock.sleep(delay, token);
    }
    if (PlaybackController* const controller = self.data(); controller != nullptr && !token.isCancelled()) {
        controller->m_remote.play();
    }
}
