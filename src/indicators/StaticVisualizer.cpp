/*
 * Draws a row of bars whose heights follow a sine of the wall clock. Each tick takes the heights
 * now drawn as the start and those for the tick's time as the goal, and m_animation moves
 * m_heights between the two, repainting at each step. m_heights, m_from and m_to must have one
 * entry per bar, as the interpolation indexes all three alike. Ticker and animation both rest
 * while the widget is hidden.
 */
#include "indicators/StaticVisualizer.h"

#include "ui/common/MotionCurves.h"

#include <QPainter>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
constexpr double kBaseHeight = 4.5;
constexpr double kSwing = 1.5;
constexpr double kSpeed = 1.5;
constexpr double kBarPhaseStep = 0.3;
}  // namespace

StaticVisualizer::StaticVisualizer(int barCount, double barWidth, double barSpacing, const QColor& color, Clock& clock,
                                   QWidget* parent)
    : QWidget(parent),
      m_barCount(barCount),
      m_barWidth(barWidth),
      m_barSpacing(barSpacing),
      m_color(color),
      m_ticker(clock, this, [this](const QDateTime& tick) {
          // Starting from the heights on screen, not from the last goal, avoids a jump when a tick
          // comes before the easing has ended.
          m_animation.stop();
          m_from = m_heights;
          m_to = targetsAt(tick);
          m_animation.start();
      }) {
    m_heights = targetsAt(clock.wallNow());
    m_from = m_heights;
    m_to = m_heights;
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kTickMs);
    m_animation.setEasingCurve(MotionCurves::easeInOut());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double progress = value.toDouble();
        for (std::size_t i = 0; i < m_heights.size(); ++i) {
            m_heights[i] = m_from[i] + (m_to[i] - m_from[i]) * progress;
        }
        update();
    });
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

double StaticVisualizer::secondsSince2001(const QDateTime& time) {
    // Fixed in UTC, so the result does not depend on the local time zone.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return static_cast<double>(reference.msecsTo(time)) / 1000.0;
}

double StaticVisualizer::barHeight(int index, double seconds) {
    // At 0 s bar 0 is 4.5 high. Each bar runs 0.3 ÷ 1.5 = 0.2 s ahead of the one to its left,
    // which makes the swell travel along the row; it repeats about every 4.2 s.
    return kBaseHeight + kSwing * std::sin(kSpeed * seconds + kBarPhaseStep * index);
}

std::vector<double> StaticVisualizer::targetsAt(const QDateTime& time) const {
    std::vector<double> heights(static_cast<std::size_t>(std::max(0, m_barCount)));
    const double seconds = secondsSince2001(time);
    for (int i = 0; i < m_barCount; ++i) {
        heights[static_cast<std::size_t>(i)] = barHeight(i, seconds);
    }
    return heights;
}

void StaticVisualizer::setVerticalScale(double scale) {
    if (scale != m_verticalScale) {
        m_verticalScale = scale;
        update();
    }
}

void StaticVisualizer::settle() {
    m_animation.stop();
    // Stopping leaves the heights wherever the easing had got to, so the goal is copied in by
    // hand.
    m_heights = m_to;
    update();
}

void StaticVisualizer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The heights are set without easing, since those left from before hiding have nothing to do
    // with the present time.
    m_heights = targetsAt(m_ticker.clock().wallNow());
    m_to = m_heights;
    m_ticker.start(std::chrono::milliseconds(kTickMs), m_ticker.clock().wallNow());
}

void StaticVisualizer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_ticker.stop();
    m_animation.stop();
}

void StaticVisualizer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = m_color;
    fill.setAlphaF(static_cast<float>(static_cast<double>(m_color.alphaF()) * kOpacity));
    painter.setBrush(fill);
    const double rowWidth = m_barCount * m_barWidth + std::max(0, m_barCount - 1) * m_barSpacing;
    double x = (width() - rowWidth) / 2.0;
    const double centreY = height() / 2.0;
    for (const double height : m_heights) {
        const double h = height * m_verticalScale;
        // Half the shorter side: a bar scaled down to less than its width still gets fully round
        // ends, and the radius never exceeds half its height.
        const double radius = std::min(m_barWidth, h) / 2.0;
        painter.drawRoundedRect(QRectF(x, centreY - h / 2.0, m_barWidth, h), radius, radius);
        x += m_barWidth + m_barSpacing;
    }
}
