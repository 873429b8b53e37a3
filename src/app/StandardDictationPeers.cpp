#include "app/StandardDictationPeers.h"

#include "audio/AudioDeviceManager.h"
#include "audio/SoundManager.h"
#include "cleanup/CorrectionTracker.h"
#include "cleanup/FillerRemovalPolicy.h"
#include "indicators/CorrectionToast.h"
#include "indicators/MiniWindowManager.h"
#include "indicators/NotchWindowManager.h"
#include "insertion/AppProfileManager.h"
#include "insertion/CursorPaster.h"
#include "platform/desktop/ApplicationWorkspace.h"
#include "platform/desktop/PermissionChecks.h"
#include "platform/desktop/Permissions.h"
#include "polish/LocalPolishService.h"
#include "ui/main/AppIcon.h"

#include <QCoreApplication>

namespace {

constexpr int kIconSize = 128;

}  // namespace

StandardDictationPeers::StandardDictationPeers(Shell shell, CumulativeStats statistics)
    : m_shell(std::move(shell)), m_statistics(std::move(statistics)) {
    // Each capture of the focused field reads its sentence context for smart insert, and the output
    // filter asks the application's profile whether fillers go.
    CorrectionTracker::shared().setCaptureHandler(
        [](const std::optional<QString>& bundleID) { CursorPaster::precomputeCursorContext(bundleID); });
    FillerRemovalPolicy::setResolver([](const std::optional<QString>& bundleID) {
        return AppProfileManager::shared().effectiveFillerRemoval(bundleID);
    });
}

void StandardDictationPeers::playStartSound() {
    SoundManager::shared().playStartSound();
}

void StandardDictationPeers::playStopSound() {
    SoundManager::shared().playStopSound();
}

void StandardDictationPeers::playEscSound() {
    SoundManager::shared().playEscSound();
}

void StandardDictationPeers::stopOutputKeepAlive() {
    SoundManager::shared().stopOutputKeepAlive();
}

void StandardDictationPeers::warnIfInputLevelLow() {
    AudioDeviceManager::shared().warnIfInputLevelLow();
}

std::unique_ptr<RecorderPanel> StandardDictationPeers::makeFloatingRecorder(TranscriptionState& state,
                                                                            Recorder& recorder) {
    return std::make_unique<MiniWindowManager>(state, recorder);
}

std::unique_ptr<RecorderPanel> StandardDictationPeers::makeNotchRecorder(TranscriptionState& state,
                                                                         Recorder& recorder) {
    return std::make_unique<NotchWindowManager>(state, recorder);
}

std::optional<DetectedApp> StandardDictationPeers::captureCurrentApp() {
    return AppProfileManager::shared().captureCurrentApp();
}

void StandardDictationPeers::clearCachedCursorContext() {
    CursorPaster::clearCachedContext();
}

bool StandardDictationPeers::activateFrontmostApplication() {
    ApplicationWorkspace& workspace = ApplicationWorkspace::shared();
    const std::optional<RunningApplication> frontmost = workspace.frontmostApplication();
    if (!frontmost) {
        return false;
    }
    if (frontmost->processIdentifier == QCoreApplication::applicationPid()) {
        return true;  // one of our own windows: it has the focus already
    }
    return workspace.activate(*frontmost);
}

void StandardDictationPeers::pasteAtCursor(const QString& text, const std::optional<QString>& appBundleID) {
    CursorPaster::pasteAtCursor(text, appBundleID);
}

void StandardDictationPeers::dismissCorrectionToast() {
    CorrectionToast::dismiss();
}

void StandardDictationPeers::captureFocusedElement() {
    CorrectionTracker::shared().captureFocusedElement();
}

void StandardDictationPeers::setCorrectionContext(ModelContext& context) {
    CorrectionTracker::shared().setStoredModelContext(&context);
}

void StandardDictationPeers::checkForCorrections(ModelContext& context) {
    CorrectionTracker::shared().checkForCorrections(context);
}

QCoro::Task<QString> StandardDictationPeers::polish(QString text, LocalPolishMode mode, double audioSeconds,
                                                    CancellationToken cancel) {
    auto polishing = LocalPolishService::shared().polish(std::move(text), mode, audioSeconds, std::move(cancel));
    QString polished = co_await polishing;
    co_return polished;
}

void StandardDictationPeers::recordDictation(qint64 words, double seconds) {
    m_statistics.record(words, seconds);
}

void StandardDictationPeers::bootstrapStatistics(const QList<Transcription*>& completeEntries) {
    m_statistics.bootstrapIfNeeded(completeEntries);
}

void StandardDictationPeers::showToast(const QString& message, NotificationType type, double seconds) {
    if (m_shell.showToast) {
        m_shell.showToast(message, type, seconds);
    }
}

MicrophonePermission StandardDictationPeers::microphonePermission() {
    return Permissions::microphoneAvailable(AudioDeviceManager::shared().hal()) ? MicrophonePermission::authorized
                                                                                : MicrophonePermission::denied;
}

QString StandardDictationPeers::microphoneProblem() {
    const PermissionChecks::Check check = PermissionChecks::microphone(AudioDeviceManager::shared().hal());
    if (check.missing.contains(PermissionChecks::Reason::noSoundServer)) {
        return QStringLiteral("Nothing records: no sound server answers. Start PulseAudio or PipeWire.");
    }
    if (check.missing.contains(PermissionChecks::Reason::noMicrophone)) {
        return QStringLiteral(
            "Nothing records: no microphone found. Plug one in or switch it on in your sound "
            "settings.");
    }
    return {};
}

QCoro::Task<bool> StandardDictationPeers::requestMicrophoneAccess() {
    co_return microphonePermission() == MicrophonePermission::authorized;
}

void StandardDictationPeers::openMicrophoneSettings() {
    // The desktop's sound settings are where a microphone is found or unblocked; a desktop without them
    // gets the app's own input settings, so that the refusal is explained somewhere on screen.
    if (!Permissions::openSoundSettings() && m_shell.openMainWindowOn) {
        m_shell.openMainWindowOn(QStringLiteral("Audio Input"));
    }
}

void StandardDictationPeers::activateApplication() {
    if (m_shell.activateApplication) {
        m_shell.activateApplication();
    }
}

void StandardDictationPeers::setApplicationIconImage(const QImage& image) {
    if (m_shell.setApplicationIconImage) {
        m_shell.setApplicationIconImage(image);
    }
}

QImage StandardDictationPeers::applicationIcon() {
    return AppIcon::render(kIconSize);
}
