#include "ui/common/Card.h"

#include "ui/common/QVColors.h"
#include "ui/common/QuelvoxStyle.h"
#include "ui/common/SoftShadow.h"

#include <QEnterEvent>
#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr Card::Look kRest{Card::kBorderWidth, 0.08, 6.0, 2.0, 0.0, false};
constexpr Card::Look kHover{Card::kBorderWidth, 0.15, 12.0, 4.0, Card::kLift, false};
constexpr int kShadowReach = Card::kShadowReach;
// The focus ring stands this far off the plate, clear of its border.
constexpr qreal kFocusRingOutset = 3.0;
static_assert(kShadowReach == SoftShadow::kReach, "the card repaints as far as its shadow reaches");

}  // namespace

// A damped spring pulled from 0 to 1, sampled over the animation's duration, which is long enough for
// the spring to settle within a fraction of a pixel.
qreal Card::springCurve(qreal progress) {
    const double seconds = progress * kSpringMilliseconds / 1000.0;
    const double omega = 2.0 * M_PI / Card::kSpringResponseSeconds;
    const double zeta = Card::kSpringDamping;
    const double damped = omega * std::sqrt(1.0 - zeta * zeta);
    const double decay = std::exp(-zeta * omega * seconds);
    const double value =
        1.0 - decay * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
    return progress >= 1.0 ? 1.0 : value;
}

namespace {

QPainterPath plateShape(const QRectF& plate, qreal inset = 0.0) {
    QPainterPath path;
    const QRectF rect = plate.adjusted(inset, inset, -inset, -inset);
    const qreal radius = std::max<qreal>(0.0, Card::kCornerRadius - inset);
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

Card::Look Card::look(bool isSelected, bool isHovered) {
    Look result = isHovered ? kHover : kRest;
    if (isSelected) {
        result.borderWidth = kSelectedBorderWidth;
        result.accentBorder = true;
    }
    return result;
}

Card::Card(QWidget* parent) : QWidget(parent), m_animation(new QVariantAnimation(this)) {
    setContentsMargins(0, static_cast<int>(kLift), 0, 0);
    setAttribute(Qt::WA_Hover, false);  // enter and leave are enough; no repaint on every pointer move
    QEasingCurve spring;
    spring.setCustomType(&Card::springCurve);
    m_animation->setEasingCurve(spring);
    m_animation->setDuration(kSpringMilliseconds);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toReal()); });
    watchParent();
}

Card::~Card() {
    if (m_watchedParent) {
        m_watchedParent->removeEventFilter(this);
        m_watchedParent->update(
            plateGeometry().toAlignedRect().adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach));
    }
}

void Card::setSelected(bool selected) {
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    updateParent();
}

void Card::setHovered(bool hovered) {
    if (hovered == m_hovered) {
        return;
    }
    m_hovered = hovered;
    m_animation->stop();
    if (!isVisible()) {
        setProgress(hovered ? 1.0 : 0.0);  // nothing to watch: jump, and start no timer
        return;
    }
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(hovered ? 1.0 : 0.0);
    m_animation->start();
}

void Card::setTracksHover(bool tracks) {
    m_tracksHover = tracks;
}

void Card::finishAnimation() {
    if (m_animation->state() == QAbstractAnimation::Running) {
        m_animation->stop();
    }
    setProgress(m_hovered ? 1.0 : 0.0);
}

qreal Card::currentLift() const {
    return kLift * m_progress;
}

QRectF Card::plateGeometry() const {
    return QRectF(geometry()).translated(0, -currentLift());
}

void Card::setProgress(qreal progress) {
    updateParent();  // where the plate and shadow were
    m_progress = progress;
    // The children ride along with the plate, in whole pixels; the card's own geometry stays. Qt takes
    // no negative margins, so at rest the card keeps the lift's room above its content.
    const int lift = static_cast<int>(std::lround(currentLift()));
    const int top = static_cast<int>(kLift) - lift;
    if (contentsMargins().top() != top) {
        setContentsMargins(0, top, 0, lift);
    }
    updateParent();
}

void Card::updateParent() {
    if (m_watchedParent && isVisible()) {
        m_watchedParent->update(
            plateGeometry().toAlignedRect().adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach));
    }
}

void Card::watchParent() {
    QWidget* parent = parentWidget();
    if (parent == m_watchedParent) {
        return;
    }
    if (m_watchedParent) {
        m_watchedParent->removeEventFilter(this);
    }
    m_watchedParent = parent;
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
}

bool Card::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        watchParent();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_watchedParent) {
            // The area the shadow covered before the change and the area it covers now.
            m_watchedParent->update();
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        updateParent();  // the ring
        break;
    case QEvent::Show:
    case QEvent::Hide:
        if (m_watchedParent) {
            m_watchedParent->update(geometry().adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach));
        }
        if (event->type() == QEvent::Hide) {
            finishAnimation();  // a hidden card runs no timer
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool Card::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedParent && event->type() == QEvent::Paint && isVisible()) {
        paintInParent(m_watchedParent, static_cast<QPaintEvent*>(event)->region());
    }
    return QWidget::eventFilter(watched, event);
}

void Card::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (m_tracksHover) {
        setHovered(true);
    }
}

void Card::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_tracksHover) {
        setHovered(false);
    }
}

void Card::paintInParent(QWidget* parent, const QRegion& region) {
    const QRectF plate = plateGeometry();
    const QRect reach = plate.toAlignedRect().adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach);
    if (!region.intersects(reach)) {
        return;
    }
    QPainter painter(parent);
    painter.setClipRegion(region);
    paintPlate(painter, plate, m_progress, m_selected, palette(), parent->devicePixelRatioF(), isOnACard(parent),
               m_controlEdge && isEnabled());
    // A card given the keyboard's focus (its own action took away the button that had it) shows where the
    // focus is, as a control does: only when the keyboard moved it last.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QuelvoxStyle::focusRingColor(palette()), QuelvoxStyle::kFocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        const qreal middle = kFocusRingOutset - QuelvoxStyle::kFocusRingWidth / 2;
        painter.drawRoundedRect(plate.adjusted(-middle, -middle, middle, middle), kCornerRadius + middle,
                                kCornerRadius + middle);
    }
}

void Card::setControlEdge(bool on) {
    if (m_controlEdge != on) {
        m_controlEdge = on;
        updateParent();
    }
}

bool Card::isOnACard(const QWidget* parent) {
    for (const QWidget* widget = parent; widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<const Card*>(widget) != nullptr) {
            return true;
        }
    }
    return false;
}

void Card::paintPlate(QPainter& painter, const QRectF& plate, qreal hoverProgress, bool isSelected,
                      const QPalette& colours, qreal ratio, bool onACard, bool controlEdge) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect reach = plate.toAlignedRect().adjusted(-kShadowReach, -kShadowReach, kShadowReach, kShadowReach);

    // Shadows: the resting and the hovered one, cross-faded by the hover progress, and only outside the
    // plate, which is translucent.
    {
        painter.save();
        QPainterPath outside;
        outside.addRect(QRectF(reach));
        painter.setClipPath(outside.subtracted(plateShape(plate)), Qt::IntersectClip);
        const qreal hover = std::clamp<qreal>(hoverProgress, 0.0, 1.0);
        const Look rest = look(false, false);
        const Look hovered = look(false, true);
        for (const auto& [state, weight] : {std::pair{rest, 1.0 - hover}, std::pair{hovered, hover}}) {
            if (weight <= 0.0) {
                continue;
            }
            SoftShadow::paint(painter, plate, kCornerRadius, state.shadowBlur, state.shadowOffset,
                              state.shadowOpacity * weight, ratio);
        }
        painter.restore();
    }

    // The plate and its sheen. On a card the card's own plate shows through: a second frosting would
    // lift a dark row as pale as its quieter words (4.2:1); its border sets the row apart, as on light pages.
    const QPainterPath shape = plateShape(plate);
    if (!onACard) {
        painter.fillPath(shape, QVColors::cardFill(colours));
        QLinearGradient sheen(plate.topLeft(), plate.bottomRight());
        sheen.setColorAt(0.0, QVColors::cardSheenStart());
        sheen.setColorAt(1.0, QVColors::cardSheenEnd());
        painter.fillPath(shape, sheen);
    }

    // The border, stroked inside the plate so that no part of the line falls outside it.
    const Look current = look(isSelected, hoverProgress >= 0.5);
    const QColor resting = controlEdge ? QVColors::controlEdge(colours) : QVColors::cardBorder(colours);
    QPen pen(current.accentBorder ? QVColors::cardBorderSelected(colours) : resting, current.borderWidth, Qt::SolidLine,
             Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(plateShape(plate, current.borderWidth / 2.0));
    painter.restore();
}
