#pragma once

#include "core/RecordingState.h"
#include "indicators/TrayFrame.h"
#include "platform/base/Clock.h"

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>

#include <array>
#include <optional>
#include <vector>

class ColorSchemePortal;
class TranscriptionState;
class Workspace;

// The tray image's state: a microphone (the app's mark) while nothing happens, a live, coloured level
// meter with a pulsing red dot while recording, purple rippling bars while transcribing, and cross-fades
// between them (TrayGlyph draws each frame for the tray's square slots). It redraws 15 times a second
// only while it animates. At rest it redraws only when the desktop's colour scheme changes and, to catch
// a panel that repaints itself late, after screen changes, wakes, returns to the session, desktop
// switches and activation of the app.
class MenuBarIconState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QIcon icon READ icon NOTIFY iconChanged)

public:
    using Frame = TrayFrame;

    static constexpr double kTransitionSpeed = 0.14;
    static constexpr double kFadeOutFactor = 0.7;
    static constexpr std::chrono::nanoseconds kFrameInterval{1'000'000'000 / 15};
    static constexpr std::array<double, 3> kSettleRenders{0.3, 1.0, 2.5};
    static constexpr std::array<double, 3> kForcedRenders{0.5, 1.5, 3.0};

    struct Services {
        Clock& clock;
        ColorSchemePortal& colorScheme;
        // Wakes, returns to the session and desktop switches; may be null.
        Workspace* workspace = nullptr;
        static Services standard();
    };

    explicit MenuBarIconState(Services services = Services::standard(), QObject* parent = nullptr);

    // What the tray shows: the newest published frame drawn for every slot size; the resting image
    // before the first render.
    QIcon icon() const { return m_icon; }
    // The newest published frame, and its drawing for a square of `side` pixels.
    std::optional<Frame> frame() const { return m_frame; }
    QImage image(int side) const;

    // Follows this controller from now on, replacing any earlier binding, and renders once.
    void bind(TranscriptionState* transcriptionState);

    double transitionProgress() const { return m_transitionProgress; }
    double targetTransition() const { return m_targetTransition; }
    bool isAnimating() const { return m_displayTimer.isPending(); }
    // Frames rendered so far, published or not (several renders within one turn publish once).
    int renderCount() const { return m_renderCount; }

Q_SIGNALS:
    void iconChanged();

private:
    void handleStateChange(RecordingState state);
    void startTimer();
    void tick();
    void scheduleTick();
    void forceRender();
    void renderFrame();
    void publish();
    bool menuBarIsDark() const;
    void unbind();

    Services m_services;
    QIcon m_icon;
    std::optional<Frame> m_frame;
    std::vector<QMetaObject::Connection> m_bindings;
    ScheduledCall m_displayTimer;
    QPointer<TranscriptionState> m_transcriptionState;
    std::optional<RecordingState> m_lastState;
    std::optional<Frame> m_pendingFrame;
    bool m_flushScheduled = false;
    double m_transitionProgress = 0;
    double m_targetTransition = 0;
    bool m_isRecording = false;
    bool m_isTranscribing = false;
    std::optional<bool> m_lastIdleAppearanceIsDark;
    int m_renderCount = 0;
};
