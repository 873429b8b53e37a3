#include "ui/onboarding/ProgressDots.h"

#include "ui/common/QVColors.h"

#include <QPainter>

namespace {
constexpr double kRestOpacity = 0.25;
constexpr double kGlowOpacity = 0.5;
constexpr double kGlow = 3;
}  // namespace

ProgressDots::ProgressDots(int count, QWidget* parent) : QWidget(parent), m_count(count) {
    setFixedSize(sizeHint());
}

QSize ProgressDots::sizeHint() const {
    const int width = (m_count - 1) * (kDot + kSpacing) + kCurrentWidth;
    return {width + 2 * static_cast<int>(kGlow) * 2, kDot + 4 * static_cast<int>(kGlow)};
}

void ProgressDots::setStep(int current, const QColor& colour) {
    m_current = current;
    m_colour = colour;
    setAccessibleName(QStringLiteral("Step %1 of %2").arg(current + 1).arg(m_count));
    update();
}

QRectF ProgressDots::dotRect(int index) const {
    const double rowWidth = (m_count - 1) * (kDot + kSpacing) + kCurrentWidth;
    double x = (width() - rowWidth) / 2.0;
    for (int i = 0; i < index; ++i) {
        x += (i == m_current ? kCurrentWidth : kDot) + kSpacing;
    }
    return {x, (height() - kDot) / 2.0, static_cast<double>(index == m_current ? kCurrentWidth : kDot),
            static_cast<double>(kDot)};
}

void ProgressDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor rest = QVColors::withAlpha(QVColors::tone(QVColors::Tone::secondary, palette()), kRestOpacity);
    for (int i = 0; i < m_count; ++i) {
        const QRectF dot = dotRect(i);
        if (i == m_current) {
            painter.setBrush(QVColors::withAlpha(m_colour, kGlowOpacity * 0.4));
            painter.drawRoundedRect(dot.adjusted(-kGlow, -kGlow, kGlow, kGlow), kDot / 2.0 + kGlow, kDot / 2.0 + kGlow);
        }
        painter.setBrush(i <= m_current ? m_colour : rest);
        painter.drawRoundedRect(dot, kDot / 2.0, kDot / 2.0);
    }
}
