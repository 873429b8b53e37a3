#pragma once

#include "core/RecordingState.h"
#include "platform/base/Clock.h"

#include <QColor>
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

// The tray image: eight short bars in a gentle hump while nothing happens, in the panel's text colour;
// a live, coloured level meter with a pulsing red dot while recording; purple rippling bars while
// transcribing; cross-fades between them. It redraws 15 times a second only while it animates. At rest
// it redraws only when the desktop's colour scheme changes and, to catch a panel that repaints itself
// late, after screen changes, wakes, returns to the session, desktop switches and activation of the app.
class MenuBarIconState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage iconImage READ iconImage NOTIFY iconImageChanged)

public:
    static constexpr int kBarCount = 8;
    static constexpr double kBarWidth = 2.5;
    static constexpr double kBarSpacing = 1.5;
    static constexpr double kMaxHeight = 16;
    static constexpr double kMinHeight = 3;
    static constexpr QSize kImageSize{46, 18};
    static constexpr int kTraySide = 46;
    static constexpr double kTransitionSpeed = 0.14;
    static constexpr double kFadeOutFactor = 0.7;
    static constexpr double kDotRadius = 3;
    static constexpr double kDotPadding = 3;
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

    // The newest published image (46 × 18 at the device-pixel ratio); null before the first render.
    QImage iconImage() const { return m_iconImage; }
    // What the tray shows: the image centred on a clear 46 × 46 square (an empty square before any).
    QIcon icon() const;

    // Follows this controller from now on, replacing any earlier binding, and renders once.
    void bind(TranscriptionState* transcriptionState);

    double transitionProgress() const { return m_transitionProgress; }
    double targetTransition() const { return m_targetTransition; }
    bool isAnimating() const { return m_displayTimer.isPending(); }
    // Images drawn so far, published or not (several renders within one turn publish once).
    int renderCount() const { return m_renderCount; }

    // --- The drawing, as pure functions.
    struct Frame {
        double progress = 0;  // 0 = resting look, 1 = full active look
        double time = 0;      // seconds on a monotonic clock
        double level = 0;     // the input level, 0…1
        bool transcribing = false;
        bool dark = true;  // the panel is dark
    };
    static QImage draw(const Frame& frame, double devicePixelRatio);
    static QImage trayImage(const QImage& image);
    // A bar's active height in points.
    static double barHeight(int index, double time, double audioLevel, bool transcribing);
    static double idleHeight(int index);
    // The colour of a bar of height h: blue when quiet through green and orange to red.
    static QColor levelColor(double height);
    static QColor blendColor(const QColor& from, const QColor& to, double t);
    // The panel's text colour: light grey on a dark panel, dark grey on a light one.
    static QColor idleColor(bool dark);
    // Where the bar group starts at progress p: centred in the width the dot area leaves free.
    static double barsOrigin(double progress);

Q_SIGNALS:
    void iconImageChanged();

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
    QImage m_iconImage;
    std::vector<QMetaObject::Connection> m_bindings;
    ScheduledCall m_displayTimer;
    QPointer<TranscriptionState> m_transcriptionState;
    std::optional<RecordingState> m_lastState;
    QImage m_pendingImage;
    bool m_flushScheduled = false;
    double m_transitionProgress = 0;
    double m_targetTransition = 0;
    bool m_isRecording = false;
    bool m_isTranscribing = false;
    std::optional<bool> m_lastIdleAppearanceIsDark;
    int m_renderCount = 0;
};
