#include "ui/onboarding/CountdownNumber.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/Appearance.h"
#include "ui/common/DesktopMotion.h"
#include "ui/common/QVColors.h"
#include "ui/common/SoftShadow.h"
#include "ui/common/TextStyle.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The spring of the count: quick and a little lively.
const AnimatedValue::Spring kRollSpring = AnimatedValue::Spring::response(0.4, 0.6);
// How far a number travels as it rolls, as a share of its height.
constexpr double kRollTravel = 0.45;
constexpr double kCountdownNumberGlowOpacity = 0.4;
constexpr double kGlowRadius = 12;
// Cyan as large type reads on either window (3:1): a deep one on the light window, a bright one on the
// dark window.
const QColor kLightCyan(0x00, 0x7a, 0x9e);
const QColor kDarkCyan(0x6b, 0xd8, 0xff);

}  // namespace

CountdownNumber::CountdownNumber(Clock& clock, bool animates, QWidget* parent)
    : QWidget(parent), m_roll(new AnimatedValue(clock, 1.0, this)), m_animates(animates) {
    setFont(TextStyles::systemFont(kPixels, QFont::Black, FontDesign::monospaced));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_roll, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void CountdownNumber::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_previous = m_text;
    m_text = text;
    setAccessibleName(text);
    DesktopMotion::move(*m_roll, 1.0, kRollSpring, m_animates && !m_previous.isEmpty(), this, 0.0);
    update();
}

double CountdownNumber::roll() const {
    return m_roll->value();
}

bool CountdownNumber::isRolling() const {
    return m_roll->isMoving();
}

QColor CountdownNumber::topColour() const {
    return QVColors::hue(QVColors::Hue::blue, palette());
}

QColor CountdownNumber::bottomColour() const {
    return Appearance::isDark(palette()) ? kDarkCyan : kLightCyan;
}

QSize CountdownNumber::sizeHint() const {
    const QFontMetrics metrics(font());
    // Room for the glow around the digits.
    const int glow = static_cast<int>(kGlowRadius);
    return {metrics.horizontalAdvance(QStringLiteral("00")) + 2 * glow, metrics.height() + glow};
}

void CountdownNumber::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double roll = m_roll->value();
    const double travel = kRollTravel * fontMetrics().height();
    if (roll < 1.0) {
        // Counting down: the old number rolls down and out.
        paintNumber(painter, m_previous, travel * roll, 1.0 - roll);
    }
    paintNumber(painter, m_text, -travel * (1.0 - roll), roll);
}

void CountdownNumber::paintNumber(QPainter& painter, const QString& text, double shift, double opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (text.isEmpty() || opacity <= 0.0) {
        return;
    }
    const QFontMetrics metrics(font());
    const double x = (width() - metrics.horizontalAdvance(text)) / 2.0;
    const double top = (height() - metrics.height()) / 2.0 + shift;
    QPainterPath path;
    path.addText(x, top + metrics.ascent(), font(), text);
    QLinearGradient fill(0, top, 0, top + metrics.height());
    fill.setColorAt(0, topColour());
    fill.setColorAt(1, bottomColour());
    painter.setOpacity(opacity);
    // Drawn by hand rather than by a shadow effect: an effect inside the wizard's fading and sliding
    // pages would be drawn through theirs.
    const QPointF glowAt = path.boundingRect().topLeft() - QPointF(SoftShadow::kReach, SoftShadow::kReach);
    painter.drawImage(glowAt, glowOf(text, path, painter.device()->devicePixelRatioF()));
    painter.fillPath(path, fill);
}

const QImage& CountdownNumber::glowOf(const QString& text, const QPainterPath& shape, qreal ratio) {
    // The shape moves as the number rolls: the glow is made at the origin and placed with it.
    const QString key = text + QLatin1Char('|') + QString::number(ratio);
    auto found = m_glows.find(key);
    if (found == m_glows.end()) {
        found = m_glows.insert(
            key, SoftShadow::glow(shape, QVColors::withAlpha(topColour(), kCountdownNumberGlowOpacity), kGlowRadius, ratio));
    }
    return found.value();
}

void CountdownNumber::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (Appearance::isPaletteChange(event)) {
        m_glows.clear();  // the glow takes this appearance's blue
        update();
    }
}

void CountdownNumber::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_roll->finish();
}
