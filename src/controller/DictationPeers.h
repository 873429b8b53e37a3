#pragma once

#include "core/DetectedApp.h"
#include "core/MicrophonePermission.h"
#include "core/NotificationType.h"
#include "platform/base/CancellationToken.h"
#include "polish/LocalPolishMode.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ModelContext;
class Recorder;
class RecorderPanel;
class Transcription;
class TranscriptionState;

// Everything a dictation asks of the rest of the app: cues, the recorder panels, the app the text goes
// to, insertion, correction learning, polish, statistics, toasts and the desktop. The controller sees
// only this, so it runs the same with the real subsystems and with a recording fake.
class DictationPeers {
public:
    virtual ~DictationPeers() = default;

    // Sound feedback.
    virtual void playStartSound() = 0;
    virtual void playStopSound() = 0;
    virtual void playEscSound() = 0;
    virtual void stopOutputKeepAlive() = 0;
    virtual void warnIfInputLevelLow() = 0;

    // The recorders on screen, made by the controller on first show.
    virtual std::unique_ptr<RecorderPanel> makeFloatingRecorder(TranscriptionState& state, Recorder& recorder) = 0;
    virtual std::unique_ptr<RecorderPanel> makeNotchRecorder(TranscriptionState& state, Recorder& recorder) = 0;

    // The application the dictation belongs to, and putting the text there.
    virtual std::optional<DetectedApp> captureCurrentApp() = 0;
    virtual void clearCachedCursorContext() = 0;
    // Brings the frontmost application forward again; false when there is none.
    virtual bool activateFrontmostApplication() = 0;
    virtual void pasteAtCursor(const QString& text, const std::optional<QString>& appBundleID) = 0;

    // Learning from the user's corrections of the previous paste.
    virtual void dismissCorrectionToast() = 0;
    virtual void captureFocusedElement() = 0;
    virtual void setCorrectionContext(ModelContext& context) = 0;
    virtual void checkForCorrections(ModelContext& context) = 0;

    // The optional rewrite in `mode`; returns the text unchanged when it declines, fails or is cancelled.
    virtual QCoro::Task<QString> polish(QString text, LocalPolishMode mode, double audioSeconds,
                                        CancellationToken cancel) = 0;

    // Lifetime statistics.
    virtual void recordDictation(qint64 words, double seconds) = 0;
    virtual void bootstrapStatistics(const QList<Transcription*>& completeEntries) = 0;

    virtual void showToast(const QString& message, NotificationType type, double seconds) = 0;

    // The desktop: microphone access, this app's windows and icon.
    virtual MicrophonePermission microphonePermission() = 0;
    // Why nothing can be recorded, in the user's words, when the permission is not there; empty when
    // the desktop does not say.
    virtual QString microphoneProblem() { return {}; }
    virtual QCoro::Task<bool> requestMicrophoneAccess() = 0;
    virtual void openMicrophoneSettings() = 0;
    virtual void activateApplication() = 0;
    // The application icon with the recording badge, or the plain icon again when null.
    virtual void setApplicationIconImage(const QImage& image) = 0;
    // The application's own icon, the base of the badge; null when there is none.
    virtual QImage applicationIcon() = 0;

    // Does nothing at all: for code paths and tests that need a controller but no dictation.
    static DictationPeers& none();
};

// Peers that do nothing and deny the microphone; a base for fakes that care about a few calls only.
class NullDictationPeers : public DictationPeers {
public:
    void playStartSound() override {}
    void playStopSound() override {}
    void playEscSound() override {}
    void stopOutputKeepAlive() override {}
    void warnIfInputLevelLow() override {}
    std::unique_ptr<RecorderPanel> makeFloatingRecorder(TranscriptionState&, Recorder&) override;
    std::unique_ptr<RecorderPanel> makeNotchRecorder(TranscriptionState&, Recorder&) override;
    std::optional<DetectedApp> captureCurrentApp() override { return std::nullopt; }
    void clearCachedCursorContext() override {}
    bool activateFrontmostApplication() override { return false; }
    void pasteAtCursor(const QString&, const std::optional<QString>&) override {}
    void dismissCorrectionToast() override {}
    void captureFocusedElement() override {}
    void setCorrectionContext(ModelContext&) override {}
    void checkForCorrections(ModelContext&) override {}
    QCoro::Task<QString> polish(QString text, LocalPolishMode mode, double audioSeconds,
                                CancellationToken cancel) override;
    void recordDictation(qint64, double) override {}
    void bootstrapStatistics(const QList<Transcription*>&) override {}
    void showToast(const QString&, NotificationType, double) override {}
    MicrophonePermission microphonePermission() override { return MicrophonePermission::denied; }
    QCoro::Task<bool> requestMicrophoneAccess() override;
    void openMicrophoneSettings() override {}
    void activateApplication() override {}
    void setApplicationIconImage(const QImage&) override {}
    QImage applicationIcon() override { return {}; }
};
