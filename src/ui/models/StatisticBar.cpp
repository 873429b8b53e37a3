/*
 * Paints a value as a rounded track with a gradient fill over it. The start colour is fixed at
 * construction, setStatistic replaces the value and the end colour, and the palette is read at
 * each paint.
 */
#include "ui/models/StatisticBar.h"

#include "ui/common/Appearance.h"
#include "ui/models/ModelPageColors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal kBarRadius = 4;

}  // namespace

StatisticBar::StatisticBar(ModelPageColor start, QWidget* parent) : QWidget(parent), m_start(start), m_end(start) {
    setFixedSize(kWidth, kHeight);
}

void StatisticBar::setStatistic(double value, ModelPageColor end) {
    m_value = value;
    m_end = end;
    update();
}

qreal StatisticBar::fillWidth() const {
    // Only the width is clamped, the stored value stays as given: 0.75 gives 75 pixels, 1.3 gives
    // 100 and -0.2 gives 0.
    return kWidth * std::clamp(m_value, 0.0, 1.0);
}

void StatisticBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, kWidth, kHeight), kBarRadius, kBarRadius);
    painter.fillPath(track, Appearance::separatorColor(palette()));
    const qreal width = fillWidth();
    if (width <= 0) {
        return;
    }
    // The gradient spans the fill, not the track, so even a short fill ends in the full end
    // colour.
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0, ModelPageColors::fill(m_start, palette()));
    gradient.setColorAt(1, ModelPageColors::fill(m_end, palette()));
    QPainterPath fill;
    // A fill narrower than 8 pixels takes half its width as the horizontal radius: 6 pixels wide
    // gives 3.
    fill.addRoundedRect(QRectF(0, 0, width, kHeight), std::min(kBarRadius, width / 2), kBarRadius);
    painter.fillPath(fill, gradient);
}
