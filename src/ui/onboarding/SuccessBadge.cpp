#include "ui/onboarding/SuccessBadge.h"

#include "ui/common/AnimatedValue.h"
#include "ui/common/QVColors.h"
#include "ui/common/ScaleFadeTransition.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"
#include "ui/onboarding/Motion.h"
#include "ui/onboarding/OnboardingColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr int kSuccessBadgeSymbol = 20;
constexpr int kSuccessBadgeTextPixels = 15;
constexpr int kSuccessBadgeSpacing = 8;
constexpr int kSuccessBadgePadX = 20;
constexpr int kSuccessBadgePadY = 12;
constexpr double kSuccessBadgeFillOpacity = 0.1;
constexpr double kSuccessBadgeEdgeOpacity = 0.2;
// The check mark swells by this share at the height of its bounce.
constexpr double kBounceSwell = 0.25;
// Room for the swollen check mark: the badge's edge never cuts it.
constexpr int kSymbolRoom = 3;
}  // namespace

SuccessBadge::SuccessBadge(const QString& text, Clock& clock, bool animates, QWidget* parent)
    : QWidget(parent),
      m_text(text),
      m_transition(new ScaleFadeTransition(this, clock, animates,
                                           ScaleFadeTransition::Look{.fromScale = 0.0,
                                                                     .anchor = Qt::AlignCenter,
                                                                     .in = Motion::fade(),
                                                                     .inSpring = Motion::springBouncy(),
                                                                     .out = Motion::fade(),
                                                                     .drawsItself = true})),
      m_bounce(new AnimatedValue(clock, 1.0, this)),
      m_animates(animates) {
    setFont(TextStyles::systemFont(kSuccessBadgeTextPixels, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    connect(m_bounce, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void SuccessBadge::setShown(bool shown) {
    const bool changes = shown != m_transition->isShown();
    m_transition->setShown(shown);
    // The check mark bounces as the badge comes or goes, with it.
    if (changes && m_transition->isMoving()) {
        m_bounce->set(0.0);
        m_bounce->animate(1.0, AnimatedValue::Timing{kBounceSeconds, QEasingCurve(QEasingCurve::Linear)});
    }
}

bool SuccessBadge::isShown() const {
    return m_transition->isShown();
}

bool SuccessBadge::isMoving() const {
    return m_transition->isMoving() || m_bounce->isMoving();
}

double SuccessBadge::symbolScale() const {
    const double t = std::clamp(m_bounce->value(), 0.0, 1.0);
    // A swell and back, settling with a smaller second one: a bounce, not a pulse.
    return 1.0 + kBounceSwell * std::sin(std::numbers::pi * 2 * t) * (1.0 - t) * (t < 0.5 ? 1.0 : 0.4);
}

double SuccessBadge::scale() const {
    return m_transition->isMoving() ? std::max(m_transition->progress(), 0.0) : 1.0;
}

double SuccessBadge::opacity() const {
    return m_transition->isMoving() ? std::clamp(m_transition->progress(), 0.0, 1.0) : 1.0;
}

QSize SuccessBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    const int symbol = TextStyles::scaled(kSuccessBadgeSymbol);
    return {kSuccessBadgePadX * 2 + symbol + kSuccessBadgeSpacing + metrics.horizontalAdvance(m_text) + 2 * kBounceRoom,
            kSuccessBadgePadY * 2 + std::max(symbol, metrics.height()) + 2 * kBounceRoom};
}

void SuccessBadge::paintEvent(QPaintEvent*) {
    const double grown = scale();
    if (grown <= 0.0 || opacity() <= 0.0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn scaled about its middle by hand, not through an effect: the page around it may be drawn
    // through one as it slides in.
    painter.setOpacity(opacity());
    const QPointF middle = QRectF(rect()).center();
    painter.translate(middle);
    painter.scale(grown, grown);
    painter.translate(-middle);
    const QRect plate = rect().adjusted(kBounceRoom, kBounceRoom, -kBounceRoom, -kBounceRoom);
    const QColor green = QVColors::hue(QVColors::Hue::green, palette());
    const QColor fill = QVColors::withAlpha(green, kSuccessBadgeFillOpacity);
    // The pale green plate, over the window or the step's orbs, dims the green words on it: they deepen as
    // far as it takes to read.
    QList<QColor> plates;
    for (const QColor& surface : OnboardingColors::pageSurfaces(palette(), green)) {
        plates << QVColors::over(fill, surface);
    }
    const QColor ink = OnboardingColors::readableOn(green, plates, palette());
    const QRectF capsule = QRectF(plate).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(fill);
    painter.setPen(QPen(QVColors::withAlpha(green, kSuccessBadgeEdgeOpacity), 1));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const double side = TextStyles::scaled(kSuccessBadgeSymbol);
    const QRectF symbol(plate.left() + kSuccessBadgePadX, plate.top() + (plate.height() - side) / 2.0, side, side);
    const double swell = side * std::min(symbolScale(), 1.0 + 2.0 * kSymbolRoom / side);
    Symbol::paint(painter, QStringLiteral("checkmark.circle.fill"),
                  QRectF(symbol.center().x() - swell / 2, symbol.center().y() - swell / 2, swell, swell), ink);
    painter.setPen(ink);
    painter.drawText(QRectF(symbol.right() + kSuccessBadgeSpacing, plate.top(), plate.width(), plate.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
