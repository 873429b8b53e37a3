#include "ui/onboarding/ProgressDots.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/QVColors.h"
#include "ui/onboarding/Motion.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kRestOpacity = 0.25;
constexpr double kProgressDotsGlowOpacity = 0.5;
constexpr double kGlow = 3;
}  // namespace

ProgressDots::ProgressDots(int count, Clock& clock, bool animates, QWidget* parent)
    : QWidget(parent), m_count(count), m_position(new AnimatedValue(clock, 0.0, this)), m_animates(animates) {
    setFixedSize(sizeHint());
    connect(m_position, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize ProgressDots::sizeHint() const {
    const int width = (m_count - 1) * (kDot + kSpacing) + kCurrentWidth;
    return {width + 2 * static_cast<int>(kGlow) * 2, kDot + 4 * static_cast<int>(kGlow)};
}

void ProgressDots::setStep(int current, const QColor& colour) {
    const bool moves = m_hasStep && current != m_current && m_animates && DesktopMotion::isSeen(this);
    if (moves) {
        m_from = m_current;
        m_fromColour = colourNow();
        m_position->animate(current, Motion::spring());
    } else if (!m_hasStep || current != m_current || !m_position->isMoving()) {
        m_position->set(current);
    }
    m_hasStep = true;
    m_current = current;
    m_colour = colour;
    setAccessibleName(QStringLiteral("Step %1 of %2").arg(current + 1).arg(m_count));
    update();
}

double ProgressDots::position() const {
    return m_position->value();
}

bool ProgressDots::isMoving() const {
    return m_position->isMoving();
}

double ProgressDots::wideness(int index, double position) {
    return std::max(0.0, 1.0 - std::abs(position - index));
}

QColor ProgressDots::colourNow() const {
    if (!m_position->isMoving() || m_from == m_current) {
        return m_colour;
    }
    return QVColors::mixed(m_fromColour, m_colour, (m_position->value() - m_from) / (m_current - m_from));
}

QRectF ProgressDots::dotRect(int index) const {
    const double position = m_position->value();
    const double rowWidth = (m_count - 1) * (kDot + kSpacing) + kCurrentWidth;
    double x = (width() - rowWidth) / 2.0;
    for (int i = 0; i < index; ++i) {
        x += kDot + (kCurrentWidth - kDot) * wideness(i, position) + kSpacing;
    }
    return {x, (height() - kDot) / 2.0, kDot + (kCurrentWidth - kDot) * wideness(index, position),
            static_cast<double>(kDot)};
}

void ProgressDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The steps still ahead: quiet, but a shape a user must find, so 3:1 on the window at the least.
    const QColor rest =
        QVColors::legible(QVColors::withAlpha(QVColors::tone(QVColors::Tone::secondary, palette()), kRestOpacity),
                          {palette().color(QPalette::Window)}, QVColors::kControlContrast);
    const QColor colour = colourNow();
    const double position = m_position->value();
    for (int i = 0; i < m_count; ++i) {
        const QRectF dot = dotRect(i);
        const double wide = wideness(i, position);
        if (wide > 0) {
            painter.setBrush(QVColors::withAlpha(colour, kProgressDotsGlowOpacity * 0.4 * wide));
            painter.drawRoundedRect(dot.adjusted(-kGlow, -kGlow, kGlow, kGlow), kDot / 2.0 + kGlow, kDot / 2.0 + kGlow);
        }
        // A dot takes the step's colour as the wide dot reaches it, and gives it up as it leaves going back.
        painter.setBrush(QVColors::mixed(rest, colour, position - i + 1));
        painter.drawRoundedRect(dot, kDot / 2.0, kDot / 2.0);
    }
}

void ProgressDots::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_position->finish();
}
