#include "ui/models/ProgressTrack.h"

#include "ui/common/Appearance.h"
#include "ui/common/QVColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr qreal kTrackRadius = 4;

double clampedFill(double value) {
    return std::clamp(value, 0.0, 1.0);
}

}  // namespace

ProgressTrack::ProgressTrack(QWidget* parent) : QWidget(parent), m_animation(new QVariantAnimation(this)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setDuration(kAnimationMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        update();
    });
}

void ProgressTrack::setValue(double value) {
    m_target = value;
    const double fill = clampedFill(value);
    m_animation->stop();
    // A hidden bar has nothing to animate: it shows the value at once when it appears.
    if (!isVisible() || fill == m_shown) {
        m_shown = fill;
        update();
        return;
    }
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(fill);
    m_animation->start();
}

void ProgressTrack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), kHeight);
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, kTrackRadius, kTrackRadius);
    // The separator colour as it stands: this palette's separator is already faint, and a fraction of it
    // would leave the empty track invisible.
    painter.fillPath(trackPath, Appearance::separatorColor(palette()));
    const qreal fillWidth = track.width() * clampedFill(m_shown);
    if (fillWidth <= 0) {
        return;
    }
    QPainterPath fillPath;
    fillPath.addRoundedRect(QRectF(0, 0, fillWidth, kHeight), std::min(kTrackRadius, fillWidth / 2), kTrackRadius);
    painter.fillPath(fillPath, QVColors::accent(palette()));
}
