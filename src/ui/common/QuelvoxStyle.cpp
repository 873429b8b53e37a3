#include "ui/common/QuelvoxStyle.h"

#include <QPainter>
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

void QuelvoxStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The handle darkens under the pointer, so the bar needs hover events.
    if (qobject_cast<QScrollBar*>(widget) != nullptr) {
        widget->setAttribute(Qt::WA_Hover);
    }
}
