#include "audio/MediaController.h"

#include "platform/audio/OutputMute.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"

#include <QPointer>
#include <QStandardPaths>
#include <QString>

#include <cmath>

QUELVOX_LOGGING_CATEGORY(lcMediaController, "MediaController")

namespace {

const QString kSystemMuteEnabled = QString::fromLatin1(MediaController::kSystemMuteEnabledKey);
const QString kAudioResumptionDelay = QString::fromLatin1(MediaController::kAudioResumptionDelayKey);

}  // namespace

MediaController::MediaController(OutputMute& output, UserDefaults& defaults, Clock& clock,
                                 const QString& mutedOutputsFile, QObject* parent)
    : QObject(parent), m_output(output), m_defaults(defaults), m_clock(clock), m_mutedOutputs(mutedOutputsFile) {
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
    static auto* controller =
        new MediaController(*output, UserDefaults::standard(), Clock::system(),
                            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                QStringLiteral("/com.quelvox.app/") + QString::fromLatin1(kMutedOutputsFileName));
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
    // A mute an earlier run left behind (the sound server was not there yet at start) is undone first:
    // this recording would take it for the user's own and leave it for good.
    restoreWrittenDownOutputs(m_didMuteAudio ? m_mutedSink : QString());
    const auto current = m_output.sink();
    if (!current.ok()) {
        co_return false;
    }
    if (m_didMuteAudio && current.value().name != m_mutedSink) {
        // The user chose another output since our last mute, whose unmute has not run yet: that output
        // is theirs again now, and this recording starts afresh on the new one.
        restoreOutput(m_mutedSink);
        m_didMuteAudio = false;
    }
    if (current.value().muted) {
        // Still muted from our previous recording, whose unmute has not run: it stays ours to undo.
        // Otherwise the user muted it, and it stays so.
        m_wasAudioMutedBeforeRecording = !m_didMuteAudio;
        co_return true;
    }
    m_wasAudioMutedBeforeRecording = false;
    m_didMuteAudio = false;
    const QString sinkName = current.value().name;
    // Written down before the mute: a crash right after it must find it at the next start. An output
    // that cannot be written down is not muted, rather than risk muting it for good.
    if (!writeDown(sinkName)) {
        co_return false;
    }
    if (!m_output.setMuted(sinkName, true).ok()) {
        m_mutedOutputs.remove(sinkName);
        co_return false;
    }
    m_didMuteAudio = true;
    m_mutedSink = sinkName;
    co_return true;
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
        controller->restoreOutput(controller->m_mutedSink);
    }
    controller->m_didMuteAudio = false;
}

void MediaController::unmuteForCue() {
    // A cue must be heard, but the user's own mute is theirs: only an output we silenced is opened.
    if (!m_didMuteAudio || m_wasAudioMutedBeforeRecording) {
        return;
    }
    // Stays written down until the delayed unmute: a crash before it finds the output unmuted and only
    // crosses it off.
    Q_UNUSED(m_output.setMuted(m_mutedSink, false));
}

void MediaController::restoreOutputsLeftMuted() {
    if (m_unmuteTask) {
        m_unmuteTask->cancel();
        m_unmuteTask.reset();
    }
    ++m_muteGeneration;
    m_didMuteAudio = false;
    m_wasAudioMutedBeforeRecording = false;
    restoreWrittenDownOutputs(QString());
}

bool MediaController::writeDown(const QString& sinkName) {
    if (m_mutedOutputs.insert(sinkName)) {
        return true;
    }
    qCWarning(lcMediaController) << "Left the output unmuted: the note to unmute it after a crash cannot be written";
    m_mutedOutputs.remove(sinkName);
    return false;
}

void MediaController::restoreWrittenDownOutputs(const QString& except) {
    const QSet<QString> written = m_mutedOutputs.names();
    for (const QString& sinkName : written) {
        if (sinkName != except && restoreOutput(sinkName)) {
            qCInfo(lcMediaController).noquote() << "Gave back output" << sinkName << "muted for a dictation";
        }
    }
}

bool MediaController::restoreOutput(const QString& sinkName) {
    const auto found = m_output.sink(sinkName);
    if (!found.ok()) {
        // Unplugged, or no sound server yet: it stays written down for a later try.
        return false;
    }
    if (found.value().muted && !m_output.setMuted(sinkName, false).ok()) {
        return false;
    }
    m_mutedOutputs.remove(sinkName);
    return true;
}

QCoro::Task<> MediaController::RecorderHook::muteSystemAudio() {
    co_await m_controller.muteSystemAudio();
}

QCoro::Task<> MediaController::RecorderHook::unmuteSystemAudio() {
    co_await m_controller.unmuteSystemAudio();
}
