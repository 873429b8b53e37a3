#pragma once

#include "controller/DictationPeers.h"
#include "ui/dashboard/stats/CumulativeStats.h"

#include <functional>

// The app's own answers to what a dictation asks: the shared sound, device, indicator, insertion and
// polish objects. The window and tray are the shell's, reached through its callbacks.
class StandardDictationPeers final : public DictationPeers {
public:
    struct Shell {
        // Brings the main window to the front, where the controller's navigation explains a refusal.
        std::function<void()> activateApplication;
        // Opens the main window on the page a destination text names.
        std::function<void(const QString&)> openMainWindowOn;
        // A null image restores the plain icons.
        std::function<void(const QImage&)> setApplicationIconImage;
        std::function<void(const QString&, NotificationType, double)> showToast;
    };

    // Finished dictations count in `statistics` (the app's settings and clock unless a test gives its own).
    explicit StandardDictationPeers(Shell shell, CumulativeStats statistics = CumulativeStats());

    void playStartSound() override;
    void playStopSound() override;
    void playEscSound() override;
    void stopOutputKeepAlive() override;
    void warnIfInputLevelLow() override;
    std::unique_ptr<RecorderPanel> makeFloatingRecorder(TranscriptionState& state, Recorder& recorder) override;
    std::unique_ptr<RecorderPanel> makeNotchRecorder(TranscriptionState& state, Recorder& recorder) override;
    std::optional<DetectedApp> captureCurrentApp() override;
    void clearCachedCursorContext() override;
    bool activateFrontmostApplication() override;
    void pasteAtCursor(const QString& text, const std::optional<QString>& appBundleID) override;
    void dismissCorrectionToast() override;
    void captureFocusedElement() override;
    void setCorrectionContext(ModelContext& context) override;
    void checkForCorrections(ModelContext& context) override;
    QCoro::Task<QString> polish(QString text, LocalPolishMode mode, double audioSeconds,
                                CancellationToken cancel) override;
    void recordDictation(qint64 words, double seconds) override;
    void bootstrapStatistics(const QList<Transcription*>& completeEntries) override;
    void showToast(const QString& message, NotificationType type, double seconds) override;
    MicrophonePermission microphonePermission() override;
    QString microphoneProblem() override;
    QCoro::Task<bool> requestMicrophoneAccess() override;
    void openMicrophoneSettings() override;
    void activateApplication() override;
    void setApplicationIconImage(const QImage& image) override;
    QImage applicationIcon() override;

private:
    Shell m_shell;
    CumulativeStats m_statistics;
};
