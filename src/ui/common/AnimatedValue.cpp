#include "ui/common/AnimatedValue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The spring is integrated in steps no longer than this, so a stiff spring stays stable when a frame
// comes late (a busy machine, a window being dragged).
constexpr double kSpringStepSeconds = 1.0 / 240.0;
// A frame later than this (the machine slept, the process was stopped) is taken as this long: the
// motion resumes where it was rather than jumping to its end.
constexpr double kLongestFrameSeconds = 0.1;

double seconds(Clock::Duration duration) {
    return std::chrono::duration<double>(duration).count();
}

}  // namespace

AnimatedValue::Spring AnimatedValue::Spring::response(double seconds, double dampingFraction) {
    const double omega = 2 * std::numbers::pi / seconds;
    return Spring{1.0, omega * omega, 2 * dampingFraction * omega};
}

AnimatedValue::AnimatedValue(Clock& clock, double initial, QObject* parent)
    : QObject(parent), m_clock(clock), m_value(initial), m_target(initial) {}

AnimatedValue::~AnimatedValue() {
    stop();
}

void AnimatedValue::setFramesPerStep(int frames) {
    m_framesPerStep = std::max(frames, 1);
    if (FrameTicker::contains(m_clock, this)) {
        joinTicker();
    }
}

void AnimatedValue::set(double value) {
    stop();
    m_target = value;
    setValue(value);
}

void AnimatedValue::animate(double target, const Spring& spring) {
    m_target = target;
    m_spring = spring;
    start(Mode::spring);
}

void AnimatedValue::animate(double target, const Timing& timing) {
    m_target = target;
    m_timing = timing;
    m_from = m_value;
    m_velocity = 0.0;
    m_started = m_clock.monotonicNow();
    start(Mode::timing);
    if (timing.delaySeconds > 0) {
        // Nothing moves before the delay is over: the first frame comes then, and the rest on the ticker.
        FrameTicker::remove(m_clock, this);
        m_delayed.cancel();
        m_delayed = m_clock.schedule(std::max(kFrameInterval, Clock::seconds(timing.delaySeconds)), this, [this] {
            frame();
            if (isMoving()) {
                joinTicker();
            }
        });
    }
}

void AnimatedValue::finish() {
    if (isMoving()) {
        set(m_target);
    }
}

void AnimatedValue::stop() {
    m_mode = Mode::resting;
    m_velocity = 0.0;
    m_delayed.cancel();
    FrameTicker::remove(m_clock, this);
}

void AnimatedValue::start(Mode mode) {
    const bool wasMoving = isMoving();
    m_mode = mode;
    if (!wasMoving) {
        m_lastFrame = m_clock.monotonicNow();
        joinTicker();
    }
}

void AnimatedValue::joinTicker() {
    FrameTicker::add(m_clock, this, m_framesPerStep, [this] { frame(); });
}

void AnimatedValue::frame() {
    const Clock::Instant now = m_clock.monotonicNow();
    const double elapsed = std::min(seconds(now - m_lastFrame), kLongestFrameSeconds);
    m_lastFrame = now;
    if (m_mode == Mode::spring) {
        const double position = stepSpring(elapsed);
        const bool rests = std::abs(position - m_target) < kRestDistance && std::abs(m_velocity) < kRestSpeed;
        if (rests) {
            stop();
            setValue(m_target);
            return;
        }
        setValue(position);
    } else if (m_mode == Mode::timing) {
        const double running = seconds(now - m_started) - m_timing.delaySeconds;
        const double length = std::max(m_timing.seconds, 1e-9);
        double progress = std::max(running, 0.0) / length;
        if (m_timing.repeatsReversing) {
            const double cycle = std::fmod(progress, 2.0);
            progress = cycle <= 1.0 ? cycle : 2.0 - cycle;
        } else if (progress >= 1.0) {
            stop();
            setValue(m_target);
            return;
        }
        setValue(m_from + (m_target - m_from) * m_timing.curve.valueForProgress(progress));
    }
}

double AnimatedValue::stepSpring(double elapsed) {
    // Semi-implicit Euler: stable for the springs of an interface at these step lengths.
    double position = m_value;
    while (elapsed > 0) {
        const double step = std::min(elapsed, kSpringStepSeconds);
        const double force = -m_spring.stiffness * (position - m_target) - m_spring.damping * m_velocity;
        m_velocity += force / m_spring.mass * step;
        position += m_velocity * step;
        elapsed -= step;
    }
    return position;
}

void AnimatedValue::setValue(double value) {
    if (value != m_value) {
        m_value = value;
        Q_EMIT valueChanged();
    }
}
