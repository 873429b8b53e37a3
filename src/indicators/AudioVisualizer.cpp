#include "indicators/AudioVisualizer.h"

#include "ui/common/MotionCurves.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kLevelExponent = 0.7;
constexpr double kWobbleSpeed = 8.0;
constexpr double kPhaseStep = 0.4;
constexpr double kEdgeFalloff = 0.4;
}  // namespace

AudioVisualizer::AudioVisualizer(const QColor& color, Clock& clock, QWidget* parent)
    : QWidget(parent), m_color(color), m_clock(clock) {
    m_heights.fill(kMinHeight);
    m_from = m_heights;
    m_to = m_heights;
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double progress = value.toDouble();
        for (std::size_t i = 0; i < m_heights.size(); ++i) {
            m_heights[i] = m_from[i] + (m_to[i] - m_from[i]) * progress;
        }
        update();
    });
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double AudioVisualizer::weight(int index, int count) {
    const double half = count / 2.0;
    const double wholeHalf = std::max(1, count / 2);
    return 1.0 - kEdgeFalloff * std::abs(index - half) / wholeHalf;
}

double AudioVisualizer::displayLevel(double averagePower, bool isActive) {
    const double level = std::min(isActive ? averagePower : 0.0, 1.0);
    if (!(level > 0.0)) {
        return 0.0;  // negative, zero or not a number
    }
    return std::pow(level, kLevelExponent);
}

AudioVisualizer::Heights AudioVisualizer::waveHeights(double level, double seconds) {
    Heights heights{};
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const double wobble = 0.5 + 0.5 * std::sin(kWobbleSpeed * seconds + kPhaseStep * static_cast<double>(i));
        heights[i] =
            std::max(kMinHeight, kMinHeight + (kMaxHeight - kMinHeight) * level * wobble * weight(static_cast<int>(i)));
    }
    return heights;
}

void AudioVisualizer::setAudioMeter(const AudioMeter& meter) {
    // Only a change moves the bars: an equal reading leaves them where they are.
    if (m_hasMeter && meter == m_meter) {
        return;
    }
    m_hasMeter = true;
    m_meter = meter;
    const double seconds = static_cast<double>(m_clock.wallNow().toMSecsSinceEpoch()) / 1000.0;
    animateTo(waveHeights(displayLevel(meter.averagePower, m_active), seconds), kWaveMs);
}

void AudioVisualizer::setActive(bool active) {
    if (active == m_active) {
        return;
    }
    m_active = active;
    if (!active) {
        Heights resting;
        resting.fill(kMinHeight);
        animateTo(resting, kResetMs);
    }
}

void AudioVisualizer::setVerticalScale(double scale) {
    if (scale != m_verticalScale) {
        m_verticalScale = scale;
        update();
    }
}

void AudioVisualizer::settle() {
    if (m_animation.state() == QAbstractAnimation::Running) {
        m_animation.setCurrentTime(m_animation.duration());
        m_animation.stop();
    }
    m_heights = m_to;
    update();
}

void AudioVisualizer::animateTo(const Heights& target, int durationMs) {
    m_animation.stop();
    m_from = m_heights;
    m_to = target;
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(MotionCurves::easeOut());
    if (!isVisible()) {
        // Nobody sees the motion: jump there without waking the animation timer.
        m_heights = m_to;
        return;
    }
    m_animation.start();
}

QSize AudioVisualizer::sizeHint() const {
    return {static_cast<int>(std::ceil(rowWidth())), static_cast<int>(kMaxHeight)};
}

void AudioVisualizer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double centreY = height() / 2.0;
    double x = (width() - rowWidth()) / 2.0;
    for (std::size_t i = 0; i < m_heights.size(); ++i) {
        const double h = m_heights[i] * m_verticalScale;
        QColor fill = m_color;
        fill.setAlphaF(static_cast<float>(static_cast<double>(m_color.alphaF()) * weight(static_cast<int>(i))));
        const double radius = std::min(kBarWidth, h) / 2.0;
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(x, centreY - h / 2.0, kBarWidth, h), radius, radius);
        x += kBarWidth + kBarSpacing;
    }
}
