#include "app/StandardDictationPeers.h"

#include "audio/AudioDeviceManager.h"
#include "audio/SoundManager.h"
#include "indicators/CorrectionToast.h"
#include "indicators/MiniWindowManager.h"
#include "indicators/NotchWindowManager.h"
#include "insertion/CursorPaster.h"
#include "platform/Permissions.h"
#include "polish/LocalPolishService.h"
#include "ui/main/AppIcon.h"

namespace {

constexpr int kIconSize = 128;

}  // namespace

StandardDictationPeers::StandardDictationPeers(Shell shell) : m_shell(std::move(shell)) {}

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

// Which application is frontmost, and bringing it back, come with per-app profiles and insertion.
std::optional<DetectedApp> StandardDictationPeers::captureCurrentApp() {
    return std::nullopt;
}

void StandardDictationPeers::clearCachedCursorContext() {
    CursorPaster::clearCachedContext();
}

bool StandardDictationPeers::activateFrontmostApplication() {
    return false;
}

void StandardDictationPeers::pasteAtCursor(const QString& text, const std::optional<QString>& appBundleID) {
    CursorPaster::pasteAtCursor(text, appBundleID);
}

void StandardDictationPeers::dismissCorrectionToast() {
    CorrectionToast::dismiss();
}

// Learning from corrections needs the focused field, which comes with insertion.
void StandardDictationPeers::captureFocusedElement() {}
void StandardDictationPeers::setCorrectionContext(ModelContext&) {}
void StandardDictationPeers::checkForCorrections(ModelContext&) {}

QCoro::Task<QString> StandardDictationPeers::polish(QString text, LocalPolishMode mode, double audioSeconds,
                                                    CancellationToken cancel) {
    auto polishing = LocalPolishService::shared().polish(std::move(text), mode, audioSeconds, std::move(cancel));
    QString polished = co_await polishing;
    co_return polished;
}

// The lifetime statistics arrive with the dashboard.
void StandardDictationPeers::recordDictation(qint64, double) {}
void StandardDictationPeers::bootstrapStatistics(const QList<Transcription*>&) {}

void StandardDictationPeers::showToast(const QString& message, NotificationType type, double seconds) {
    if (m_shell.showToast) {
        m_shell.showToast(message, type, seconds);
    }
}

MicrophonePermission StandardDictationPeers::microphonePermission() {
    return Permissions::microphoneAvailable(AudioDeviceManager::shared().hal()) ? MicrophonePermission::authorized
                                                                                : MicrophonePermission::denied;
}

QCoro::Task<bool> StandardDictationPeers::requestMicrophoneAccess() {
    co_return microphonePermission() == MicrophonePermission::authorized;
}

void StandardDictationPeers::openMicrophoneSettings() {
    Permissions::openSoundSettings();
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
