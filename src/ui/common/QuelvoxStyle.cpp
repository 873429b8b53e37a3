#include "ui/common/QuelvoxStyle.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QTextEdit>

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
constexpr qreal kFieldRadius = 4.0;
constexpr qreal kButtonRadius = 5.0;
constexpr qreal kEdgeWidth = 1.0;
constexpr qreal kFocusEdgeWidth = 2.0;
// How far a button's plate moves toward its text colour under the pointer and while pressed.
constexpr qreal kHoverShare = 0.06;
constexpr qreal kPressedShare = 0.14;
// Room beside a button's words, on each side, past Fusion's own: a drawn edge needs air from the words.
constexpr int kButtonPaddingX = 6;
// Room between a framed text field's edge and its words, past Fusion's own, on each side: Fusion sets the
// words two pixels from the edge, where a selection runs into the focus ring.
constexpr int kFieldPaddingX = 4;
constexpr int kFieldPaddingY = 2;
// A disabled control's edge: still there, clearly quieter.
constexpr qreal kDisabledEdgeFade = 0.5;

// Along the bar's direction: (start, length) of `rect`.
std::pair<int, int> along(const QRect& rect, Qt::Orientation orientation) {
    return orientation == Qt::Horizontal ? std::pair{rect.left(), rect.width()} : std::pair{rect.top(), rect.height()};
}

QRect span(const QRect& rect, Qt::Orientation orientation, int start, int length) {
    return orientation == Qt::Horizontal ? QRect(start, rect.top(), length, rect.height())
                                         : QRect(rect.left(), start, rect.width(), length);
}

// A rectangle whose `width` line lies wholly inside `rect`.
QRectF inside(const QRect& rect, qreal width) {
    return QRectF(rect).adjusted(width / 2, width / 2, -width / 2, -width / 2);
}

// A text field that draws its own edge (the search field's line and a combo box's have none).
bool isFramedField(const QStyleOption* option) {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    return frame != nullptr && frame->lineWidth > 0;
}

// Where text is typed: a line, a text box.
bool isTextInput(const QWidget* widget) {
    return qobject_cast<const QTextEdit*>(widget) != nullptr || qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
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
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        // A check box or radio button grows with the words beside it (a larger desktop font), as large
        // to click and to see as they are to read.
        return TextStyles::scaled(QProxyStyle::pixelMetric(metric, option, widget));
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize QuelvoxStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_LineEdit && isFramedField(option)) {
        result += QSize(2 * kFieldPaddingX, 2 * kFieldPaddingY);
    }
    if (type == CT_PushButton) {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (button != nullptr && (button->features & QStyleOptionButton::Flat) == 0) {
            result.rwidth() += 2 * kButtonPaddingX;
        }
    }
    return result;
}

QRect QuelvoxStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    const QRect rect = QProxyStyle::subElementRect(element, option, widget);
    if (element == SE_LineEditContents && isFramedField(option)) {
        return rect.adjusted(kFieldPaddingX, 0, -kFieldPaddingX, 0);
    }
    return rect;
}

QColor QuelvoxStyle::fieldEdgeColor(const QStyleOption& option) {
    const QPalette& colours = option.palette;
    if ((option.state & State_Enabled) == 0) {
        return QVColors::faded(QVColors::controlEdge(colours), kDisabledEdgeFade);
    }
    return (option.state & State_HasFocus) != 0 ? QVColors::accentForeground(colours) : QVColors::controlEdge(colours);
}

void QuelvoxStyle::drawFieldFrame(const QStyleOption& option, QPainter& painter, bool fill) {
    const bool focused = (option.state & State_Enabled) != 0 && (option.state & State_HasFocus) != 0;
    const qreal width = focused ? kFocusEdgeWidth : kEdgeWidth;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(fieldEdgeColor(option), width));
    painter.setBrush(fill ? option.palette.brush(QPalette::Base) : Qt::NoBrush);
    painter.drawRoundedRect(inside(option.rect, width), kFieldRadius, kFieldRadius);
    painter.restore();
}

void QuelvoxStyle::drawButtonPanel(const QStyleOption& option, QPainter& painter) {
    const QPalette& colours = option.palette;
    const bool enabled = (option.state & State_Enabled) != 0;
    const bool pressed = (option.state & (State_Sunken | State_On)) != 0;
    const bool hovered = enabled && (option.state & State_MouseOver) != 0;
    const QColor plate = colours.color(QPalette::Button);
    const QColor text = colours.color(QPalette::ButtonText);
    QColor fill = plate;
    if (pressed) {
        fill = QVColors::mixed(plate, text, kPressedShare);
    } else if (hovered) {
        fill = QVColors::mixed(plate, text, kHoverShare);
    }
    // A plate that stands out from the window by itself (a tinted button) needs no drawn edge; a plain one
    // gets the control edge.
    const QColor window = colours.color(QPalette::Window);
    QColor edge =
        QVColors::contrast(plate, window) >= QVColors::kControlContrast ? fill : QVColors::controlEdge(colours);
    if (!enabled) {
        edge = QVColors::faded(edge, kDisabledEdgeFade);
    }
    const bool focused =
        enabled && (option.state & State_HasFocus) != 0 && (option.state & State_KeyboardFocusChange) != 0;
    const qreal width = focused ? kFocusEdgeWidth : kEdgeWidth;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focused ? QVColors::accentForeground(colours) : edge, width));
    painter.setBrush(fill);
    painter.drawRoundedRect(inside(option.rect, width), kButtonRadius, kButtonRadius);
    painter.restore();
}

void QuelvoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    switch (element) {
    case PE_PanelLineEdit:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0) {
            drawFieldFrame(*option, *painter, true);
        } else {
            painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
        }
        return;
    case PE_FrameLineEdit:
        drawFieldFrame(*option, *painter, false);
        return;
    case PE_Frame:
        if (isTextInput(widget)) {
            drawFieldFrame(*option, *painter, false);
            return;
        }
        break;
    case PE_PanelButtonCommand:
        drawButtonPanel(*option, *painter);
        return;
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        drawCheckBox(*option, *painter);
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void QuelvoxStyle::drawCheckBox(const QStyleOption& option, QPainter& painter) {
    const QPalette& colours = option.palette;
    const bool enabled = (option.state & State_Enabled) != 0;
    const bool on = (option.state & State_On) != 0;
    const bool partly = (option.state & State_NoChange) != 0;
    const bool hovered = enabled && (option.state & State_MouseOver) != 0;
    const qreal side = std::min(option.rect.width(), option.rect.height());
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(side, side))
                           .translated(option.rect.x() + (option.rect.width() - side) / 2.0,
                                       option.rect.y() + (option.rect.height() - side) / 2.0)
                           .adjusted(kCheckBoxEdge / 2, kCheckBoxEdge / 2, -kCheckBoxEdge / 2, -kCheckBoxEdge / 2);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool filled = enabled && (on || partly);
    // Unchecked and disabled boxes show their edge in the control grey; a checked one is the accent
    // (deep enough for the white tick) outlined in the accent's text shade, which stands out on dark pages.
    QColor edge = QVColors::controlEdge(colours);
    if (filled || hovered) {
        edge = QVColors::accentForeground(colours);
    }
    painter.setPen(QPen(edge, kCheckBoxEdge));
    painter.setBrush(filled ? QVColors::accent(colours) : colours.color(QPalette::Active, QPalette::Base));
    painter.drawRoundedRect(box, kCheckBoxRadius, kCheckBoxRadius);

    if (on || partly) {
        const QColor mark = filled ? QColor(Qt::white) : QVColors::controlEdge(colours);
        painter.setPen(QPen(mark, kTickWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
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
        painter.drawPath(path);
    }
    painter.restore();
}

QIcon QuelvoxStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const {
    struct Sign {
        StandardPixmap pixmap;
        const char* symbol;
        QVColors::Hue hue;
    };
    static constexpr Sign kSigns[] = {
        {SP_MessageBoxWarning, "exclamationmark.triangle.fill", QVColors::Hue::orange},
        {SP_MessageBoxCritical, "xmark.octagon.fill", QVColors::Hue::red},
        {SP_MessageBoxInformation, "info.circle.fill", QVColors::Hue::blue},
        {SP_MessageBoxQuestion, "questionmark.circle", QVColors::Hue::blue},
    };
    for (const Sign& sign : kSigns) {
        if (sign.pixmap == standardIcon) {
            const QPalette palette = widget != nullptr   ? widget->palette()
                                     : option != nullptr ? option->palette
                                                         : QApplication::palette();
            return Symbol::icon(QString::fromLatin1(sign.symbol), QVColors::hue(sign.hue, palette));
        }
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void QuelvoxStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The handle darkens under the pointer, a check box's edge takes the accent and a button's plate
    // deepens: all need hover events.
    if (qobject_cast<QScrollBar*>(widget) != nullptr || qobject_cast<QAbstractButton*>(widget) != nullptr) {
        widget->setAttribute(Qt::WA_Hover);
    }
}
