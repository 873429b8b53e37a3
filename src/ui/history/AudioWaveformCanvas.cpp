#include "ui/history/AudioWaveformCanvas.h"

#include "ui/common/QVColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// Unplayed bars: the text colour, faint.
constexpr qreal kUnplayedOpacity = 0.18;
constexpr qreal kPlayheadOpacity = 0.6;
constexpr qreal kPlayheadWidth = 1.5;

}  // namespace

AudioWaveformCanvas::AudioWaveformCanvas(QWidget* parent) : QWidget(parent), m_grow(new QVariantAnimation(this)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_grow->setStartValue(0.0);
    m_grow->setEndValue(1.0);
    m_grow->setDuration(kGrowMilliseconds);
    m_grow->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_growth = value.toReal();
        update();
    });
}

void AudioWaveformCanvas::setSamples(std::vector<float> samples, bool animated) {
    m_samples = std::move(samples);
    m_grow->stop();
    m_growth = 1.0;
    if (animated && isVisible() && !m_samples.empty()) {
        m_growth = 0.0;
        m_grow->start();
    }
    update();
}

void AudioWaveformCanvas::setProgress(double progress) {
    if (progress == m_progress) {
        return;
    }
    m_progress = progress;
    update();
}

QRectF AudioWaveformCanvas::barRect(std::size_t index) const {
    const auto count = static_cast<qreal>(m_samples.size());
    const qreal w = width();
    const qreal h = height();
    const qreal barWidth = std::max((w - kBarSpacing * (count - 1)) / count, 1.0);
    const qreal step = barWidth + kBarSpacing;
    const qreal barHeight = std::max(h * static_cast<qreal>(m_samples[index]) * kHeightShare * m_growth, kMinimumBar);
    return {step * static_cast<qreal>(index), h / 2 - barHeight / 2, barWidth, barHeight};
}

bool AudioWaveformCanvas::isPlayed(std::size_t index) const {
    return static_cast<double>(index) / static_cast<double>(m_samples.size()) <= m_progress;
}

QSize AudioWaveformCanvas::sizeHint() const {
    return {300, kHeight};
}

QSize AudioWaveformCanvas::minimumSizeHint() const {
    return {40, kHeight};
}

void AudioWaveformCanvas::paintEvent(QPaintEvent* /*event*/) {
    if (m_samples.empty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor played = QVColors::accent(palette());
    const QColor unplayed = QVColors::withAlpha(palette().color(QPalette::WindowText), kUnplayedOpacity);
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        const QRectF bar = barRect(i);
        if (bar.left() > width()) {
            break;
        }
        QPainterPath path;
        path.addRoundedRect(bar, bar.width() / 2, bar.width() / 2);
        painter.fillPath(path, isPlayed(i) ? played : unplayed);
    }
    if (m_progress > 0 && m_progress < 1) {
        painter.setPen(QPen(QVColors::withAlpha(played, kPlayheadOpacity), kPlayheadWidth));
        const qreal x = width() * m_progress;
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
}

void AudioWaveformCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    seekTo(event->position().x());
}

void AudioWaveformCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        seekTo(event->position().x());
    }
}

void AudioWaveformCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = false;
    if (onSeekEnd) {
        onSeekEnd();
    }
}

void AudioWaveformCanvas::seekTo(qreal x) {
    const double fraction = width() > 0 ? std::max(std::min(x / width(), 1.0), 0.0) : 0.0;
    if (onSeek) {
        onSeek(fraction);
    }
}
