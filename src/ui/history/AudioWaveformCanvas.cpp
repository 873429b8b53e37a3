/*
 * Fits a recording's samples to the widget's width as a row of bars and turns the mouse into seek
 * fractions. Pitch, gap, bar count and each bar's value are worked out afresh from the width and
 * the samples at every call, so a resize needs no extra step. Painting goes from barCount through
 * barRect to barValue. A press or drag only calls onSeek: the playhead moves when the owner
 * answers with setProgress.
 */
#include "ui/history/AudioWaveformCanvas.h"

#include "ui/common/QVColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// Bars this wide get round ends.
constexpr int kRoundedFrom = 4;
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
    // Full height is the resting state, so bars that are not animated show at once. Growth drops
    // to 0 before the animation starts, so no full-height frame comes first.
    m_growth = 1.0;
    if (animated && isVisible() && !m_samples.empty()) {
        m_growth = 0.0;
        m_grow->start();
    }
    update();
}

void AudioWaveformCanvas::setProgress(double progress) {
    // The owner passes its progress on at every refresh, so an unchanged value must not cost a
    // repaint.
    if (progress == m_progress) {
        return;
    }
    m_progress = progress;
    update();
}

int AudioWaveformCanvas::gap() const {
    // About a third of a roomy pitch, as one and a half points of a four-point pitch are.
    const int roomy = m_samples.empty() ? 0 : width() / static_cast<int>(m_samples.size());
    // With 150 samples, a width of 750 gives 5 pixels a sample and a gap of 2; a width of 749
    // gives 4 and a gap of 1.
    return roomy >= 5 ? 2 : 1;
}

int AudioWaveformCanvas::pitch() const {
    if (m_samples.empty()) {
        return kMinimumPitch;
    }
    // The last bar needs no gap after it, hence the added gap. For 150 samples, a width of 600
    // gives 601 / 150 = 4, while 300 gives 2, which is raised to 3.
    return std::max(kMinimumPitch, (width() + gap()) / static_cast<int>(m_samples.size()));
}

std::size_t AudioWaveformCanvas::barCount() const {
    if (m_samples.empty()) {
        return 0;
    }
    // Can differ from the number of samples either way: 150 samples make 301 / 3 = 100 bars at
    // width 300, but 897 / 5 = 179 at width 895, where the rounded-down pitch leaves room for
    // more.
    return static_cast<std::size_t>(std::max(1, (width() + gap()) / pitch()));
}

float AudioWaveformCanvas::barValue(std::size_t index) const {
    // The samples this bar stands for: one or several side by side, or, where the bars outnumber the
    // samples, the nearest one.
    const std::size_t samples = m_samples.size();
    // Needs at least one sample, as barCount is a divisor here. With 150 samples on 100 bars, bar
    // 1 covers samples 1 and 2, and bar 2 covers sample 3 alone.
    const std::size_t bars = barCount();
    const std::size_t first = std::min(samples - 1, index * samples / bars);
    const std::size_t end = std::max(first + 1, std::min(samples, (index + 1) * samples / bars));
    return *std::max_element(m_samples.begin() + static_cast<std::ptrdiff_t>(first),
                             m_samples.begin() + static_cast<std::ptrdiff_t>(end));
}

QRect AudioWaveformCanvas::barRect(std::size_t index) const {
    const int h = height();
    // At height 64, a value of 0.5 fully grown gives 28.8, rounded to 29, then 30 to match the
    // even height, with its top at 17. Silence gives 0 and is raised to kMinimumBar.
    int barHeight = static_cast<int>(std::lround(h * static_cast<qreal>(barValue(index)) * kHeightShare * m_growth));
    // The same parity as the canvas, so that every bar is centred on the middle line in whole pixels.
    barHeight = std::clamp(barHeight + (h - barHeight) % 2, kMinimumBar, h);
    return {pitch() * static_cast<int>(index), (h - barHeight) / 2, pitch() - gap(), barHeight};
}

// Goes by the bar's place in the row, not its pixels: at progress 0.5, bars 0 to 50 of 100 are
// played.
bool AudioWaveformCanvas::isPlayed(std::size_t index) const {
    return static_cast<double>(index) / static_cast<double>(barCount()) <= m_progress;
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
    const QColor played = QVColors::accent(palette());
    const QColor unplayed = QVColors::controlEdge(palette());
    const std::size_t bars = barCount();
    for (std::size_t i = 0; i < bars; ++i) {
        const QRect bar = barRect(i);
        const QColor colour = isPlayed(i) ? played : unplayed;
        if (bar.width() < kRoundedFrom) {
            painter.fillRect(bar, colour);  // square ends: a round end on two pixels is only a blur
            continue;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(bar), bar.width() / 2.0, bar.width() / 2.0);
        painter.fillPath(path, colour);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // No playhead at either end, where it would lie on the widget's edge.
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
    // The press itself seeks, so a click works without any movement.
    m_dragging = true;
    seekTo(event->position().x());
}

void AudioWaveformCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        seekTo(event->position().x());
    }
}

void AudioWaveformCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go of another button during a drag does not end it.
    if (!m_dragging || event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = false;
    if (onSeekEnd) {
        onSeekEnd();
    }
}

void AudioWaveformCanvas::seekTo(qreal x) {
    // Qt keeps sending moves to the pressed widget when the pointer leaves it, so x may lie
    // outside: at width 300, -10 gives 0 and 360 gives 1.
    const double fraction = width() > 0 ? std::max(std::min(x / width(), 1.0), 0.0) : 0.0;
    if (onSeek) {
        onSeek(fraction);
    }
}
