#pragma once

#include "controller/DictationPeers.h"
#include "core/RecorderPanel.h"
#include "platform/base/FirstResult.h"

#include <QCoroTask>

#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// Everything the controller asks of the rest of the app, written down in order; answers are set by the
// test.
class RecordingDictationPeers final : public DictationPeers {
public:
    struct Paste {
        QString text;
        std::optional<QString> bundleID;
    };
    struct Toast {
        QString message;
        NotificationType type;
        double seconds;
    };

    class Panel final : public RecorderPanel {
    public:
        Panel(RecordingDictationPeers& peers, QString name) : m_peers(peers), m_name(std::move(name)) {}
        void show() override {
            m_visible = true;
            m_peers.calls << m_name + QStringLiteral(".show");
        }
        void hide() override {
            if (!m_visible) {
                return;
            }
            m_visible = false;
            m_peers.calls << m_name + QStringLiteral(".hide");
        }
        bool isVisible() const override { return m_visible; }

    private:
        RecordingDictationPeers& m_peers;
        QString m_name;
        bool m_visible = false;
    };

    // --- Answers.
    MicrophonePermission permission = MicrophonePermission::authorized;
    // Why the desktop says nothing records; empty: it does not say.
    QString problem;
    bool grantOnRequest = true;
    std::optional<DetectedApp> frontmostApp;
    QImage icon = [] {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        return image;
    }();
    // Polish appends this when set.
    QString polishSuffix;
    // Polish waits for its cancellation and then gives the text back unchanged.
    bool holdPolishUntilCancelled = false;
    // When set, polish is this instead (the real service, for whole dictations).
    std::function<QCoro::Task<QString>(QString, LocalPolishMode, double, CancellationToken)> polishWith;
    // When set, the statistics calls go on to these as well (the app's own hooks).
    std::function<void(qint64 words, double seconds)> recordDictationWith;
    std::function<void(const QList<Transcription*>&)> bootstrapStatisticsWith;

    // --- What happened.
    QStringList calls;
    std::vector<Paste> pastes;
    std::vector<Toast> toasts;
    std::vector<std::pair<qint64, double>> dictations;
    int floatingMade = 0;
    int notchMade = 0;
    std::vector<QImage> iconImages;
    int bootstraps = 0;

    int count(const QString& call) const { return static_cast<int>(calls.count(call)); }

    void playStartSound() override { calls << QStringLiteral("startSound"); }
    void playStopSound() override { calls << QStringLiteral("stopSound"); }
    void playEscSound() override { calls << QStringLiteral("escSound"); }
    void stopOutputKeepAlive() override { calls << QStringLiteral("stopKeepAlive"); }
    void warnIfInputLevelLow() override { calls << QStringLiteral("warnIfInputLevelLow"); }
    std::unique_ptr<RecorderPanel> makeFloatingRecorder(TranscriptionState&, Recorder&) override {
        ++floatingMade;
        return std::make_unique<Panel>(*this, QStringLiteral("floating"));
    }
    std::unique_ptr<RecorderPanel> makeNotchRecorder(TranscriptionState&, Recorder&) override {
        ++notchMade;
        return std::make_unique<Panel>(*this, QStringLiteral("notch"));
    }
    std::optional<DetectedApp> captureCurrentApp() override {
        calls << QStringLiteral("captureCurrentApp");
        return frontmostApp;
    }
    void clearCachedCursorContext() override { calls << QStringLiteral("clearCachedCursorContext"); }
    bool activateFrontmostApplication() override {
        calls << QStringLiteral("activateFrontmost");
        return true;
    }
    void pasteAtCursor(const QString& text, const std::optional<QString>& bundleID) override {
        calls << QStringLiteral("paste");
        pastes.push_back({text, bundleID});
    }
    void dismissCorrectionToast() override { calls << QStringLiteral("dismissCorrectionToast"); }
    void captureFocusedElement() override { calls << QStringLiteral("captureFocusedElement"); }
    void setCorrectionContext(ModelContext&) override { calls << QStringLiteral("setCorrectionContext"); }
    void checkForCorrections(ModelContext&) override { calls << QStringLiteral("checkForCorrections"); }
    QCoro::Task<QString> polish(QString text, LocalPolishMode mode, double audioSeconds,
                                CancellationToken cancel) override {
        calls << QStringLiteral("polish");
        polishedSeconds = audioSeconds;
        polishedMode = mode;
        polishCancel = cancel;
        if (polishWith) {
            auto polishing = polishWith(std::move(text), mode, audioSeconds, std::move(cancel));
            QString polished = co_await polishing;
            co_return polished;
        }
        if (holdPolishUntilCancelled) {
            auto cancelled = FirstResult<bool>::make();
            cancel.onCancel([cancelled] { cancelled->resume(true); });
            co_await FirstResult<bool>::wait(cancelled);
            co_return text;
        }
        co_return text + polishSuffix;
    }
    double polishedSeconds = -1;
    std::optional<LocalPolishMode> polishedMode;
    std::optional<CancellationToken> polishCancel;
    void recordDictation(qint64 words, double seconds) override {
        dictations.emplace_back(words, seconds);
        if (recordDictationWith) {
            recordDictationWith(words, seconds);
        }
    }
    void bootstrapStatistics(const QList<Transcription*>& entries) override {
        ++bootstraps;
        if (bootstrapStatisticsWith) {
            bootstrapStatisticsWith(entries);
        }
    }
    void showToast(const QString& message, NotificationType type, double seconds) override {
        toasts.push_back({message, type, seconds});
    }
    MicrophonePermission microphonePermission() override { return permission; }
    QString microphoneProblem() override { return problem; }
    QCoro::Task<bool> requestMicrophoneAccess() override {
        calls << QStringLiteral("requestMicrophoneAccess");
        co_return grantOnRequest;
    }
    void openMicrophoneSettings() override { calls << QStringLiteral("openMicrophoneSettings"); }
    void activateApplication() override { calls << QStringLiteral("activateApplication"); }
    void setApplicationIconImage(const QImage& image) override { iconImages.push_back(image); }
    QImage applicationIcon() override { return icon; }
};
