#pragma once

#include "platform/base/Clock.h"
#include "ui/common/FrameTicker.h"

#include <QEasingCurve>
#include <QObject>

#include <chrono>

// A number that moves to its targets on a Clock, by a spring or by a timing curve, stepped on the shared
// frame ticker (60 times a second, or every few frames for a slow motion) while it moves and not at all
// once it rests: the dashboard's needle and lamp, the confetti, the wizard's motion. Tests drive it with
// a fake clock.
class AnimatedValue : public QObject {
    Q_OBJECT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)

public:
    // A damped spring pulling the value to its target. Each new target keeps the value's speed, so a
    // spring that is retargeted while it moves carries on smoothly.
    struct Spring {
        double mass = 1.0;
        double stiffness = 100.0;
        double damping = 20.0;

        // The spring given by how long one oscillation takes without damping (seconds) and how much of
        // critical damping it has (1: no overshoot).
        static Spring response(double seconds, double dampingFraction);
    };

    // A fixed-length move along an easing curve, after a delay; one that repeats for ever goes back and
    // forth between where it started and its target until it is given something else to do.
    struct Timing {
        double seconds = 0.3;
        QEasingCurve curve = QEasingCurve(QEasingCurve::Linear);  // MotionCurves has the usual ones
        double delaySeconds = 0.0;
        bool repeatsReversing = false;
    };

    static constexpr Clock::Duration kFrameInterval = FrameTicker::kFrameInterval;
    // Close enough to the target, and slow enough, for a spring to count as resting (the values moved
    // are fractions of a widget: a ten-thousandth is far below a pixel).
    static constexpr double kRestDistance = 1e-4;
    static constexpr double kRestSpeed = 1e-3;

    explicit AnimatedValue(Clock& clock, double initial = 0.0, QObject* parent = nullptr);
    ~AnimatedValue() override;

    double value() const { return m_value; }
    double velocity() const { return m_velocity; }
    double target() const { return m_target; }
    bool isMoving() const { return m_mode != Mode::resting; }

    // Jumps to `value` and rests there.
    void set(double value);
    void animate(double target, const Spring& spring);
    void animate(double target, const Timing& timing);
    // Rests where the value is now.
    void stop();
    // Ends a move under way at its target and rests there (a widget hidden part-way: nothing moves unseen).
    void finish();
    // Steps only every `frames` frames: a slow ambient motion whose steps the eye cannot tell apart at
    // a lower rate costs less to draw.
    void setFramesPerStep(int frames);
    int framesPerStep() const { return m_framesPerStep; }

Q_SIGNALS:
    void valueChanged();

private:
    enum class Mode { resting, spring, timing };

    void start(Mode mode);
    void joinTicker();
    void frame();
    // The spring's position `seconds` on; updates the velocity.
    double stepSpring(double seconds);
    void setValue(double value);

    Clock& m_clock;
    Mode m_mode = Mode::resting;
    double m_value;
    double m_velocity = 0.0;
    double m_target;
    Spring m_spring;
    Timing m_timing;
    double m_from = 0.0;
    Clock::Instant m_started{};
    Clock::Instant m_lastFrame{};
    int m_framesPerStep = 1;
    // The first frame of a move that waits for its delay.
    ScheduledCall m_delayed;
};
