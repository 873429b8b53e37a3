#include "ui/common/QuelvoxStyle.h"

#include "ui/common/QVColors.h"

#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

constexpr int kBarExtent = 12;
constexpr int kHandleInset = 3;
constexpr int kMinimumHandleLength = 28;
constexpr int kRestAlpha = 128;
constexpr int kActiveAlpha = 176;
constexpr qreal kCheckBoxRadius = 3.0;
constexpr qreal kCheckBoxEdge = 1.0;
constexpr qreal kTickWidth = 1.8;

// Along the bar's direction: (start, length) of `rect`.
std::pair<int, int> along(const QRect& rect, Qt::Orientation orientation) {
    return orientation == Qt::Horizontal ? std::pair{rect.left(), rect.width()} : std::pair{rect.top(), rect.height()};
}

QRect span(const QRect& rect, Qt::Orientation orientation, int start, int length) {
    return orientation == Qt::Horizontal ? QRect(start, rect.top(), length, rect.height())
                                         : QRect(rect.left(), start, rect.width(), length);
}

}  // namespace

QuelvoxStyle::QuelvoxStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

bool QuelvoxStyle::isQuelvoxStyle(const QStyle* style) {
    return qobject_cast<const QuelvoxStyle*>(style) != nullptr;
}

QColor QuelvoxStyle::handleColor(const QPalette& palette, bool active) {
    QColor colour = palette.color(QPalette::Active, QPalette::WindowText);
    colour.setAlpha(active ? kActiveAlpha : kRestAlpha);
    return colour;
}

void QuelvoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->save();
    if (bar->maximum > bar->minimum) {
        const bool active =
            (bar->activeSubControls & SC_ScrollBarSlider) != 0 && (bar->state & (State_MouseOver | State_Sunken)) != 0;
        const QRectF handle = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                                  .adjusted(kHandleInset, kHandleInset, -kHandleInset, -kHandleInset);
        const qreal radius = std::min(handle.width(), handle.height()) / 2.0;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(handleColor(bar->palette, active));
        painter->drawRoundedRect(handle, radius, radius);
    }
    painter->restore();
}

QRect QuelvoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                   const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    const QRect groove = bar->rect;
    const auto [grooveStart, grooveLength] = along(groove, bar->orientation);
    const int range = bar->maximum - bar->minimum;
    int handleLength = grooveLength;
    if (range > 0) {
        const qint64 proportional =
            static_cast<qint64>(grooveLength) * bar->pageStep / (static_cast<qint64>(range) + bar->pageStep);
        handleLength =
            std::clamp(static_cast<int>(proportional), std::min(kMinimumHandleLength, grooveLength), grooveLength);
    }
    const int handleStart = grooveStart + sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                                  grooveLength - handleLength, bar->upsideDown);
    switch (subControl) {
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarSlider:
        return span(groove, bar->orientation, handleStart, handleLength);
    case SC_ScrollBarSubPage:
        return span(groove, bar->orientation, grooveStart, handleStart - grooveStart);
    case SC_ScrollBarAddPage:
        return span(groove, bar->orientation, handleStart + handleLength,
                    grooveStart + grooveLength - handleStart - handleLength);
    default:
        // No arrow buttons and no first/last buttons.
        return {};
    }
}

QStyle::SubControl QuelvoxStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                       const QPoint& position, const QWidget* widget) const {
    if (control != CC_ScrollBar || qstyleoption_cast<const QStyleOptionSlider*>(option) == nullptr) {
        return QProxyStyle::hitTestComplexControl(control, option, position, widget);
    }
    for (const SubControl part : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        if (subControlRect(control, option, part, widget).contains(position)) {
            return part;
        }
    }
    return SC_None;
}

int QuelvoxStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
        return kBarExtent;
    case PM_ScrollBarSliderMin:
        return kMinimumHandleLength;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void QuelvoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPalette& colours = option->palette;
    const bool enabled = (option->state & State_Enabled) != 0;
    const bool on = (option->state & State_On) != 0;
    const bool partly = (option->state & State_NoChange) != 0;
    const bool hovered = enabled && (option->state & State_MouseOver) != 0;
    const qreal side = std::min(option->rect.width(), option->rect.height());
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(side, side))
                           .translated(option->rect.x() + (option->rect.width() - side) / 2.0,
                                       option->rect.y() + (option->rect.height() - side) / 2.0)
                           .adjusted(kCheckBoxEdge / 2, kCheckBoxEdge / 2, -kCheckBoxEdge / 2, -kCheckBoxEdge / 2);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool filled = enabled && (on || partly);
    // Unchecked and disabled boxes show their edge in the control grey; a checked one is the accent
    // (deep enough for the white tick) outlined in the accent's text shade, which stands out on dark pages.
    QColor edge = QVColors::controlEdge(colours);
    if (filled || hovered) {
        edge = QVColors::accentForeground(colours);
    }
    painter->setPen(QPen(edge, kCheckBoxEdge));
    painter->setBrush(filled ? QVColors::accent(colours) : colours.color(QPalette::Active, QPalette::Base));
    painter->drawRoundedRect(box, kCheckBoxRadius, kCheckBoxRadius);

    if (on || partly) {
        const QColor mark = filled ? QColor(Qt::white) : QVColors::controlEdge(colours);
        painter->setPen(QPen(mark, kTickWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        const QRectF inner = box.adjusted(side * 0.22, side * 0.22, -side * 0.22, -side * 0.22);
        QPainterPath path;
        if (partly && !on) {
            path.moveTo(inner.left(), inner.center().y());
            path.lineTo(inner.right(), inner.center().y());
        } else {
            path.moveTo(inner.left(), inner.top() + inner.height() * 0.55);
            path.lineTo(inner.left() + inner.width() * 0.38, inner.bottom());
            path.lineTo(inner.right(), inner.top());
        }
        painter->drawPath(path);
    }
    painter->restore();
}

void QuelvoxStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The handle darkens under the pointer, and a check box's edge takes the accent: both need hover events.
    if (qobject_cast<QScrollBar*>(widget) != nullptr || qobject_cast<QCheckBox*>(widget) != nullptr) {
        widget->setAttribute(Qt::WA_Hover);
    }
}
