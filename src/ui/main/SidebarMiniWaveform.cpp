#include "ui/main/SidebarMiniWaveform.h"

#include "audio/Recorder.h"
#include "platform/base/Clock.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextStyle.h"
#include "ui/main/SidebarMarks.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLevelLift = 0.7;
constexpr qreal kBarOpacity = 0.6;

std::array<qreal, SidebarMiniWaveform::kBarCount> restingHeights() {
    std::array<qreal, SidebarMiniWaveform::kBarCount> heights{};
    heights.fill(SidebarMiniWaveform::kMinHeight);
    return heights;
}

}  // namespace

SidebarMiniWaveform::SidebarMiniWaveform(Recorder& recorder, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_recorder(&recorder),
      m_clock(clock),
      m_step(new QVariantAnimation(this)),
      m_heights(restingHeights()),
      m_from(m_heights),
      m_to(m_heights) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_step->setStartValue(0.0);
    m_step->setEndValue(1.0);
    m_step->setDuration(kStepMilliseconds);
    m_step->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_step, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal progress = value.toReal();
        for (std::size_t i = 0; i < m_heights.size(); ++i) {
            m_heights[i] = m_from[i] + (m_to[i] - m_from[i]) * progress;
        }
        update();
    });
    // Only changes move the bars: a new meter starts at rest until the first level arrives.
    connect(&recorder, &Recorder::audioMeterChanged, this, [this] {
        if (Recorder* live = m_recorder; live && isVisible()) {
            updateBars(live->audioMeter().averagePower);
        }
    });
}

std::array<qreal, SidebarMiniWaveform::kBarCount> SidebarMiniWaveform::barHeights(double level,
                                                                                  double secondsSinceEpoch) {
    const double lifted = std::pow(std::clamp(std::isnan(level) ? 0.0 : level, 0.0, 1.0), kLevelLift);
    std::array<qreal, kBarCount> heights{};
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const double wave = std::sin(kAngularSpeed * secondsSinceEpoch + kPhases[i]);
        const double height = kMinHeight + (kMaxHeight - kMinHeight) * lifted * (0.5 * wave + 0.5);
        heights[i] = std::max(height, kMinHeight);
    }
    return heights;
}

void SidebarMiniWaveform::updateBars(double level) {
    const double seconds = static_cast<double>(m_clock.wallNow().toMSecsSinceEpoch()) / 1000.0;
    m_step->stop();
    m_from = m_heights;
    m_to = barHeights(level, seconds);
    m_step->start();
}

void SidebarMiniWaveform::finishStep() {
    m_step->stop();
    m_heights = m_to;
    update();
}

QSize SidebarMiniWaveform::sizeHint() const {
    const qreal width = kBarCount * kBarWidth + (kBarCount - 1) * kBarSpacing;
    const qreal scale = TextStyles::scale();
    return {static_cast<int>(std::ceil(width * scale)), static_cast<int>(std::ceil(kMaxHeight * scale))};
}

void SidebarMiniWaveform::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    finishStep();
}

void SidebarMiniWaveform::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Bars a level meter is read by: at 3:1 on the sidebar, however quiet the design's fade.
    const QColor red = QVColors::withAlpha(QVColors::vivid(QVColors::Hue::red, palette()), kBarOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SidebarMarks::colour(red, palette()));
    // Drawn in design pixels, grown with the desktop font like the word beside them.
    const qreal scale = TextStyles::scale();
    painter.scale(scale, scale);
    const qreal middle = height() / scale / 2.0;
    for (std::size_t i = 0; i < m_heights.size(); ++i) {
        const qreal x = static_cast<qreal>(i) * (kBarWidth + kBarSpacing);
        const QRectF bar(x, middle - m_heights[i] / 2.0, kBarWidth, m_heights[i]);
        painter.drawRoundedRect(bar, kBarWidth / 2.0, kBarWidth / 2.0);
    }
}
