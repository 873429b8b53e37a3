#include "audio/MediaController.h"

#include "platform/audio/OutputMute.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"

#include <QPointer>
#include <QString>

#include <cmath>

namespace {

const QString kSystemMuteEnabled = QString::fromLatin1(MediaController::kSystemMuteEnabledKey);
const QString kAudioResumptionDelay = QString::fromLatin1(MediaController::kAudioResumptionDelayKey);

}  // namespace

MediaController::MediaController(OutputMute& output, UserDefaults& defaults, Clock& clock, QObject* parent)
    : QObject(parent), m_output(output), m_defaults(defaults), m_clock(clock) {
    reloadSettings();
    // The settings page may write the keys directly; the controller follows them either way.
    m_defaults.observe(kSystemMuteEnabled, this, [this] { reloadSettings(); });
    m_defaults.observe(kAudioResumptionDelay, this, [this] { reloadSettings(); });
}

MediaController::~MediaController() {
    if (m_unmuteTask) {
        m_unmuteTask->cancel();
    }
}

MediaController& MediaController::shared() {
    // Lives as long as the process: delayed unmutes may still be pending while it exits.
    static auto* output = new OutputMute();
    static auto* controller = new MediaController(*output, UserDefaults::standard(), Clock::system());
    return *controller;
}

void MediaController::reloadSettings() {
    const bool enabled = m_defaults.boolValue(kSystemMuteEnabled, true);
    const double delay = m_defaults.doubleValue(kAudioResumptionDelay, kDefaultAudioResumptionDelay);
    if (enabled != m_isSystemMuteEnabled) {
        m_isSystemMuteEnabled = enabled;
        Q_EMIT isSystemMuteEnabledChanged();
    }
    if (delay != m_audioResumptionDelay) {
        m_audioResumptionDelay = delay;
        Q_EMIT audioResumptionDelayChanged();
    }
}

void MediaController::setSystemMuteEnabled(bool enabled) {
    m_defaults.setBool(kSystemMuteEnabled, enabled);
    reloadSettings();
}

void MediaController::setAudioResumptionDelay(double seconds) {
    if (!std::isfinite(seconds)) {
        return;
    }
    m_defaults.setDouble(kAudioResumptionDelay, seconds);
    reloadSettings();
}

QCoro::Task<bool> MediaController::muteSystemAudio() {
    if (!m_isSystemMuteEnabled) {
        co_return false;
    }
    if (m_unmuteTask) {
        m_unmuteTask->cancel();
        m_unmuteTask.reset();
    }
    ++m_muteGeneration;
    if (isSystemAudioMuted()) {
        if (m_didMuteAudio) {
            // Still muted from our previous recording, whose unmute has not run: it stays ours to undo.
            m_wasAudioMutedBeforeRecording = false;
        } else {
            m_wasAudioMutedBeforeRecording = true;
        }
        co_return true;
    }
    m_wasAudioMutedBeforeRecording = false;
    m_didMuteAudio = setSystemMuted(true);
    co_return m_didMuteAudio;
}

QCoro::Task<> MediaController::unmuteSystemAudio() {
    // Only a mute of ours is undone, even with the switch turned off during the recording (or the output
    // would stay muted for good). Without one there is nothing to wait for: media that follows the
    // unmute comes back without the delay meant for an output coming back.
    if (!m_didMuteAudio) {
        co_return;
    }
    const Clock::Duration delay = Clock::seconds(m_audioResumptionDelay);
    const bool shouldUnmute = m_didMuteAudio && !m_wasAudioMutedBeforeRecording;
    const std::uint64_t generation = m_muteGeneration;
    // Replaces an earlier pending unmute without cancelling it: its generation check retires it.
    CancellationToken token;
    m_unmuteTask = token;

    QPointer<MediaController> self(this);
    if (delay > Clock::Duration::zero()) {
        co_await m_clock.sleep(delay, token);
    }
    MediaController* const controller = self.data();
    if (controller == nullptr || token.isCancelled() || controller->m_muteGeneration != generation) {
        co_return;
    }
    if (shouldUnmute) {
        controller->setSystemMuted(false);
    }
    controller->m_didMuteAudio = false;
}

void MediaController::unmuteForCue() {
    // A cue must be heard, but the user's own mute is theirs: only an output we silenced is opened.
    if (!m_didMuteAudio || m_wasAudioMutedBeforeRecording) {
        return;
    }
    setSystemMuted(false);
}

bool MediaController::isSystemAudioMuted() {
    const auto muted = m_output.isMuted();
    return muted.ok() && muted.value();
}

bool MediaController::setSystemMuted(bool muted) {
    return m_output.setMuted(muted).ok();
}

QCoro::Task<> MediaController::RecorderHook::muteSystemAudio() {
    co_await m_controller.muteSystemAudio();
}

QCoro::Task<> MediaController::RecorderHook::unmuteSystemAudio() {
    co_await m_controller.unmuteSystemAudio();
}
