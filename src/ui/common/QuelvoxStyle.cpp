#include "ui/common/QuelvoxStyle.h"

#include "ui/common/Appearance.h"
#include "ui/common/ComboBoxGeometry.h"
#include "ui/common/ControlMetrics.h"
#include "ui/common/DownChevron.h"
#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QStyleOptionProgressBar>
#include <QTextEdit>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBarExtent = 12;
constexpr int kHandleInset = 3;
constexpr int kMinimumHandleLength = 28;
constexpr int kRestAlpha = 128;
constexpr int kActiveAlpha = 176;
constexpr qreal kCheckBoxRadius = 3.0;
constexpr qreal kCheckBoxEdge = 1.0;
constexpr qreal kTickWidth = 1.8;
// The tick's stroke and the radio's dot as shares of the indicator's side.
constexpr qreal kTickShare = 0.13;
constexpr qreal kRadioDotShare = 0.4;
// A check box's or radio button's side beside words of the design's body size.
constexpr int kIndicatorSide = 14;
constexpr qreal kFieldRadius = 4.0;
constexpr qreal kButtonRadius = 5.0;
constexpr qreal kEdgeWidth = 1.0;
// How far a button's plate moves toward its text colour under the pointer and while pressed.
constexpr qreal kHoverShare = 0.06;
constexpr qreal kPressedShare = 0.14;
// Room beside a button's words, on each side, past Fusion's own: a drawn edge needs air from the words.
constexpr int kButtonPaddingX = 6;
// Between a button's symbol and its words: ours, and what Fusion leaves (and measures the button with).
constexpr int kButtonSymbolGap = 6;
constexpr int kFusionSymbolGap = 4;
// Room between a framed text field's edge and its words, past Fusion's own, on each side: Fusion sets the
// words two pixels from the edge, where a selection runs into the focus ring.
constexpr int kFieldPaddingX = 4;
constexpr int kFieldPaddingY = 2;
// What Fusion and a line edit leave between a field's edge and its words (frame and margin): it does not
// grow with the font, so the room we add grows the whole in proportion.
constexpr int kFusionFieldRoomX = 4;
constexpr int kFusionFieldRoomY = 3;
// A disabled control's edge: still there, clearly quieter.
constexpr qreal kDisabledEdgeFade = 0.5;
// The default button's plate under the pointer and pressed: toward white, toward black.
constexpr qreal kDefaultHoverShare = 0.10;
constexpr qreal kDefaultPressedShare = 0.18;
// A progress bar is a slim capsule in the middle of its rectangle; a slider's groove slimmer still.
constexpr int kProgressThickness = 6;
constexpr int kGrooveThickness = 4;
constexpr int kSliderLength = 22;
constexpr int kSliderThickness = 22;
constexpr int kTickLength = 4;
// The moving stretch of a progress bar that cannot tell how far it is: its share of the track and the time
// of one sweep.
constexpr qreal kBusyShare = 0.3;
constexpr int kBusySweepMilliseconds = 1400;
const char* const kBusyMotionName = "qv_busyProgress";
// A slider's handle: white on either page, the control edge around it on a light one.
const QColor kHandleLight(255, 255, 255);
const QColor kHandleDark(236, 236, 236);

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

// The room a framed field adds beside and above its words, past Fusion's.
int fieldRoomX() {
    return TextStyles::scaled(kFusionFieldRoomX + kFieldPaddingX) - kFusionFieldRoomX;
}

int fieldRoomY() {
    return TextStyles::scaled(kFusionFieldRoomY + kFieldPaddingY) - kFusionFieldRoomY;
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

// The sweep of a progress bar that cannot tell how far it is, 0 to 1, moved on while the bar is shown and
// busy. The motion belongs to the bar and stops (and goes) at its first step after the bar is hidden or
// knows its progress again, so nothing ticks for a bar nobody sees.
qreal busyPhase(const QWidget* widget) {
    auto* bar = const_cast<QProgressBar*>(qobject_cast<const QProgressBar*>(widget));
    if (bar == nullptr) {
        return 0;
    }
    auto* motion = bar->findChild<QVariantAnimation*>(QString::fromLatin1(kBusyMotionName),
                                                      Qt::FindDirectChildrenOnly);
    if (motion == nullptr) {
        motion = new QVariantAnimation(bar);
        motion->setObjectName(QString::fromLatin1(kBusyMotionName));
        motion->setStartValue(0.0);
        motion->setEndValue(1.0);
        motion->setDuration(kBusySweepMilliseconds);
        motion->setLoopCount(-1);
        QObject::connect(motion, &QVariantAnimation::valueChanged, bar, [bar, motion] {
            if (!bar->isVisible() || bar->minimum() != bar->maximum()) {
                motion->stop();
                motion->deleteLater();
                return;
            }
            bar->update();
        });
        motion->start();
    }
    return motion->currentValue().toDouble();
}

// The size of the words a control holds, in pixels: its own font's, or the body's.
int wordPixels(const QWidget* widget) {
    return widget != nullptr ? ControlMetrics::pixelsOf(widget->font()) : TextStyles::pixelSize(TextStyle::body);
}

// A capsule of `thickness` across the middle of `rect`, along `orientation`.
QRectF capsuleIn(const QRect& rect, Qt::Orientation orientation, int thickness) {
    const QRectF whole(rect);
    if (orientation == Qt::Horizontal) {
        const qreal height = std::min<qreal>(thickness, whole.height());
        return {whole.left(), whole.center().y() - height / 2, whole.width(), height};
    }
    const qreal width = std::min<qreal>(thickness, whole.width());
    return {whole.center().x() - width / 2, whole.top(), width, whole.height()};
}

void fillCapsule(QPainter& painter, const QRectF& capsule, const QColor& colour) {
    const qreal radius = std::min(capsule.width(), capsule.height()) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(capsule, radius, radius);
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

QColor QuelvoxStyle::focusRingColor(const QPalette& palette) {
    return QVColors::accentForeground(palette);
}

QColor QuelvoxStyle::focusRingOnFillColor(const QPalette& palette) {
    return QVColors::tone(QVColors::Tone::primary, palette);
}

// Fusion's room above and below a button's words is a fixed few pixels. At a larger desktop font the
// button is as tall as it is at the design's font with the room grown with the words, so they keep off
// its edge.
int QuelvoxStyle::grownButtonHeight(const QStyleOptionButton& button, const QSize& contents,
                                    const QWidget* widget) const {
    QFont design = widget->font();
    const int designPixels = qRound(ControlMetrics::pixelsOf(design) / TextStyles::scale());
    design.setPixelSize(designPixels);
    QStyleOptionButton atDesign = button;
    atDesign.fontMetrics = QFontMetrics(design);
    const int symbol = button.icon.isNull() ? 0 : QProxyStyle::pixelMetric(PM_ButtonIconSize, &button, widget);
    atDesign.iconSize = QSize(symbol, symbol);
    const QSize designContents(contents.width(), std::max(atDesign.fontMetrics.height(), symbol));
    const int designHeight = QProxyStyle::sizeFromContents(CT_PushButton, &atDesign, designContents, widget).height();
    return ControlMetrics::height(designHeight, widget->font(), designPixels);
}

// A button's symbol and words centred together, the words kept off the symbol: Fusion's four pixels
// put a filled symbol ("Preview", "Refresh Devices") against the first letter.
void QuelvoxStyle::drawSymbolAndWords(const QStyleOptionButton& button, QPainter& painter) const {
    const bool enabled = (button.state & State_Enabled) != 0;
    const QSize symbol = button.iconSize;
    const int gap = TextStyles::scaled(kButtonSymbolGap);
    const int words = button.fontMetrics.horizontalAdvance(QString(button.text).remove(QLatin1Char('&')));
    const QRect area = button.rect;
    const int left = area.left() + std::max(0, (area.width() - symbol.width() - gap - words) / 2);
    const QRect symbolBox(left, area.center().y() - symbol.height() / 2 + 1, symbol.width(), symbol.height());
    button.icon.paint(&painter, symbolBox, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled,
                      (button.state & State_On) != 0 ? QIcon::On : QIcon::Off);
    const QRect wordsBox(symbolBox.right() + 1 + gap, area.top(), area.right() - symbolBox.right() - gap, area.height());
    drawItemText(&painter, wordsBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, button.palette, enabled,
                 button.text, QPalette::ButtonText);
}

QColor QuelvoxStyle::defaultButtonColor(const QPalette& palette) {
    return QVColors::accent(palette);
}

QColor QuelvoxStyle::defaultButtonTextColor(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::HighlightedText);
}

QColor QuelvoxStyle::trackColor(const QPalette& palette) {
    return QVColors::controlEdge(palette);
}

QColor QuelvoxStyle::trackFillColor(const QPalette& palette) {
    return QVColors::accentForeground(palette);
}

void QuelvoxStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    switch (element) {
    case CE_PushButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton label = *button;
            if ((button->features & QStyleOptionButton::DefaultButton) != 0 && (button->state & State_Enabled) != 0) {
                label.palette.setColor(QPalette::ButtonText, defaultButtonTextColor(button->palette));
            }
            if (!label.icon.isNull() && !label.text.isEmpty()) {
                drawSymbolAndWords(label, *painter);
            } else {
                QProxyStyle::drawControl(element, &label, painter, widget);
            }
            return;
        }
        break;
    case CE_ProgressBar:
        drawProgressBar(*option, *painter, widget);
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option); bar && bar->textVisible) {
            QProxyStyle::drawControl(CE_ProgressBarLabel, option, painter, widget);
        }
        return;
    case CE_ProgressBarGroove:
    case CE_ProgressBarContents:
        drawProgressBar(*option, *painter, widget);
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void QuelvoxStyle::drawProgressBar(const QStyleOption& option, QPainter& painter, const QWidget* widget) {
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(&option);
    if (bar == nullptr) {
        return;
    }
    const bool enabled = (bar->state & State_Enabled) != 0;
    const Qt::Orientation orientation =
        (bar->state & State_Horizontal) != 0 ? Qt::Horizontal : Qt::Vertical;
    const QRectF track = capsuleIn(bar->rect, orientation, TextStyles::scaled(kProgressThickness));
    QColor edge = trackColor(bar->palette);
    QColor fill = trackFillColor(bar->palette);
    if (!enabled) {
        edge = QVColors::faded(edge, kDisabledEdgeFade);
        fill = QVColors::faded(fill, kDisabledEdgeFade);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The empty track: its outline at 3:1, hollow, so the part done stands out from the part to come.
    const QRectF outline = track.adjusted(kEdgeWidth / 2, kEdgeWidth / 2, -kEdgeWidth / 2, -kEdgeWidth / 2);
    const qreal radius = std::min(outline.width(), outline.height()) / 2;
    painter.setPen(QPen(edge, kEdgeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, radius, radius);

    const qreal length = orientation == Qt::Horizontal ? track.width() : track.height();
    qreal start = 0;
    qreal done = 0;
    if (bar->minimum == bar->maximum) {
        // Busy without a measure: a stretch sweeps across and comes back in at the start.
        const qreal phase = busyPhase(widget);
        done = length * kBusyShare;
        start = (length + done) * phase - done;
    } else if (bar->maximum > bar->minimum) {
        const qreal share = std::clamp(static_cast<qreal>(bar->progress - bar->minimum) /
                                           static_cast<qreal>(bar->maximum - bar->minimum),
                                       0.0, 1.0);
        done = length * share;
        const bool fromEnd = bar->invertedAppearance != (bar->direction == Qt::RightToLeft &&
                                                         orientation == Qt::Horizontal);
        start = fromEnd ? length - done : 0;
    }
    if (done > 0) {
        painter.setClipRect(track);
        const qreal thickness = orientation == Qt::Horizontal ? track.height() : track.width();
        // Never thinner than a dot: the first percent already shows.
        const qreal shown = std::max(done, thickness);
        const QRectF part = orientation == Qt::Horizontal
                                ? QRectF(track.left() + start, track.top(), shown, track.height())
                                : QRectF(track.left(), track.bottom() - start - shown, track.width(), shown);
        fillCapsule(painter, part, fill);
    }
    painter.restore();
}

void QuelvoxStyle::drawSlider(const QStyleOptionComplex& option, QPainter& painter, const QWidget* widget) const {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(&option);
    if (slider == nullptr) {
        return;
    }
    const QPalette& colours = slider->palette;
    const bool enabled = (slider->state & State_Enabled) != 0;
    const Qt::Orientation orientation = slider->orientation;
    const QRect grooveArea = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRectF handleArea = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    // The track ends under the knob at either end, not past it: the knob is drawn inside the handle's room
    // by the focus ring's width, and a track to the room's edge would show a stub beyond a knob at 100 %.
    const qreal knobInset = kFocusRingWidth + 1 + kEdgeWidth;
    QRectF groove = capsuleIn(grooveArea, orientation, TextStyles::scaled(kGrooveThickness));
    groove = orientation == Qt::Horizontal ? groove.adjusted(knobInset, 0, -knobInset, 0)
                                           : groove.adjusted(0, knobInset, 0, -knobInset);
    QColor track = trackColor(colours);
    QColor fill = trackFillColor(colours);
    QColor edge = QVColors::controlEdge(colours);
    if (!enabled) {
        track = QVColors::faded(track, kDisabledEdgeFade);
        fill = QVColors::faded(fill, kDisabledEdgeFade);
        edge = QVColors::faded(edge, kDisabledEdgeFade);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    if ((slider->subControls & SC_SliderGroove) != 0) {
        fillCapsule(painter, groove, track);
        // The part up to the handle in the accent, as far as the handle's middle.
        const QPointF middle = handleArea.center();
        QRectF filled = groove;
        if (orientation == Qt::Horizontal) {
            if (slider->upsideDown) {
                filled.setLeft(middle.x());
            } else {
                filled.setRight(middle.x());
            }
        } else if (slider->upsideDown) {
            filled.setBottom(middle.y());
        } else {
            filled.setTop(middle.y());
        }
        fillCapsule(painter, filled, fill);
    }

    if ((slider->subControls & SC_SliderTickmarks) != 0 && slider->tickPosition != QSlider::NoTicks &&
        slider->maximum > slider->minimum) {
        const int interval = slider->tickInterval > 0 ? slider->tickInterval
                                                      : std::max(1, slider->pageStep);
        const int length = pixelMetric(PM_SliderLength, slider, widget);
        const int available = pixelMetric(PM_SliderSpaceAvailable, slider, widget);
        painter.setPen(QPen(edge, 1));
        for (int value = slider->minimum; value <= slider->maximum; value += interval) {
            const int at = sliderPositionFromValue(slider->minimum, slider->maximum, value, available,
                                                   slider->upsideDown) + length / 2;
            for (const bool above : {true, false}) {
                const bool wanted = above ? (slider->tickPosition & QSlider::TicksAbove) != 0
                                          : (slider->tickPosition & QSlider::TicksBelow) != 0;
                if (!wanted) {
                    continue;
                }
                if (orientation == Qt::Horizontal) {
                    const qreal x = slider->rect.left() + at + 0.5;
                    const qreal y = above ? slider->rect.top() : slider->rect.bottom() - kTickLength;
                    painter.drawLine(QPointF(x, y), QPointF(x, y + kTickLength));
                } else {
                    const qreal y = slider->rect.top() + at + 0.5;
                    const qreal x = above ? slider->rect.left() : slider->rect.right() - kTickLength;
                    painter.drawLine(QPointF(x, y), QPointF(x + kTickLength, y));
                }
            }
        }
    }

    if ((slider->subControls & SC_SliderHandle) != 0) {
        // On whole pixels, so the knob's one-pixel edge is drawn crisp rather than spread over two rows.
        const int side = static_cast<int>(std::min(handleArea.width(), handleArea.height()));
        const QRectF ring(QRect(qRound(handleArea.center().x() - side / 2.0),
                                qRound(handleArea.center().y() - side / 2.0), side, side));
        const bool focused = enabled && (slider->state & State_HasFocus) != 0 &&
                             (slider->state & State_KeyboardFocusChange) != 0;
        const bool active = enabled && (slider->activeSubControls & SC_SliderHandle) != 0 &&
                            (slider->state & (State_MouseOver | State_Sunken)) != 0;
        if (focused) {
            painter.setPen(QPen(focusRingColor(colours), kFocusRingWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(inside(ring.toAlignedRect(), kFocusRingWidth));
        }
        // The knob keeps room for the ring, so taking the focus does not move or shrink it.
        const QRectF knob = ring.adjusted(kFocusRingWidth + 1, kFocusRingWidth + 1, -kFocusRingWidth - 1,
                                          -kFocusRingWidth - 1);
        QColor face = Appearance::isDark(colours) ? kHandleDark : kHandleLight;
        if (!enabled) {
            face = QVColors::mixed(face, colours.color(QPalette::Window), kDisabledEdgeFade);
        }
        // The knob's rim is a shade deeper than other controls' edges: a one-pixel circle loses some of its
        // colour to smoothing, and it must still stand out at 3:1 all round.
        QColor rim = active ? QVColors::accentForeground(colours) : QVColors::tone(QVColors::Tone::secondary, colours);
        if (!enabled) {
            rim = QVColors::faded(rim, kDisabledEdgeFade);
        }
        painter.setPen(QPen(rim, kEdgeWidth));
        painter.setBrush(face);
        painter.drawEllipse(knob.adjusted(kEdgeWidth / 2, kEdgeWidth / 2, -kEdgeWidth / 2, -kEdgeWidth / 2));
    }
    painter.restore();
}

void QuelvoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
    if (control == CC_Slider && qstyleoption_cast<const QStyleOptionSlider*>(option) != nullptr) {
        drawSlider(*option, *painter, widget);
        return;
    }
    if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option); control == CC_ComboBox && combo) {
        drawComboBox(*combo, *painter, widget);
        return;
    }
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

// Fusion's plate and frame, with our arrow: a chevron that grows with the words, where Fusion's stays a
// few pixels at any size.
void QuelvoxStyle::drawComboBox(const QStyleOptionComboBox& combo, QPainter& painter, const QWidget* widget) const {
    QStyleOptionComboBox plate = combo;
    plate.subControls &= ~SC_ComboBoxArrow;
    QProxyStyle::drawComplexControl(CC_ComboBox, &plate, &painter, widget);
    if ((combo.subControls & SC_ComboBoxArrow) == 0) {
        return;
    }
    const bool enabled = (combo.state & State_Enabled) != 0;
    const QColor colour = enabled ? QVColors::tone(QVColors::Tone::secondary, combo.palette)
                                  : combo.palette.color(QPalette::Disabled, QPalette::ButtonText);
    DownChevron::paint(painter, ComboBoxGeometry::parts(combo.rect, wordPixels(widget)).chevron, colour);
}

QRect QuelvoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                   const QWidget* widget) const {
    if (control == CC_ComboBox && (subControl == SC_ComboBoxEditField || subControl == SC_ComboBoxArrow)) {
        const ComboBoxGeometry::Parts parts = ComboBoxGeometry::parts(option->rect, wordPixels(widget));
        return subControl == SC_ComboBoxArrow ? parts.arrowBox : parts.field;
    }
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control == CC_Slider && subControl == SC_SliderHandle && bar != nullptr) {
        // Fusion centres a handle as thick as the slider's own thickness on the rectangle's middle, half a
        // pixel off in an even one: keep it inside, where it is drawn and clicked.
        return QProxyStyle::subControlRect(control, option, subControl, widget).intersected(bar->rect);
    }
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
    case PM_ButtonIconSize:
        // A button's symbol grows with its words.
        return TextStyles::scaled(QProxyStyle::pixelMetric(metric, option, widget));
    case PM_SliderLength:
        return TextStyles::scaled(kSliderLength);
    case PM_SliderThickness:
        return TextStyles::scaled(kSliderThickness);
    case PM_SliderControlThickness:
        return TextStyles::scaled(kSliderThickness);
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        // The gap between a box and its words grows with the words, as the box does.
        return TextStyles::scaled(QProxyStyle::pixelMetric(metric, option, widget));
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return indicatorSide(widget);
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize QuelvoxStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Every room below is the design's at the design's font and grows with a larger one, so the words keep
    // the same share of air to the edge they are drawn inside.
    if (type == CT_LineEdit && isFramedField(option)) {
        result += QSize(2 * fieldRoomX(), 2 * fieldRoomY());
    }
    // A combo box as tall as a text field, so the two line up in a row (a key's picker beside its recorder).
    if (type == CT_ComboBox) {
        // The room around the line, whatever Qt and Fusion each put there, grows with ours.
        const int fusionRoom = result.height() - option->fontMetrics.height();
        result.rheight() += TextStyles::scaled(fusionRoom + 2 * kFieldPaddingY) - fusionRoom;
        // Room for the air and the arrow, which grow with the words (Fusion's own room does not); and the
        // pixel Qt leaves on either side of the words.
        result.setWidth(std::max(result.width(), size.width() + ComboBoxGeometry::roomBesideWords(wordPixels(widget)) + 2));
    }
    if (type == CT_PushButton) {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (button != nullptr && (button->features & QStyleOptionButton::Flat) == 0) {
            // Fusion's own room beside the words (half its margin, and its frame) stays the same at any
            // font: ours grows it, with the room we add, in proportion.
            const int fusionSide = QProxyStyle::pixelMetric(PM_ButtonMargin, option, widget) / 2 +
                                   QProxyStyle::pixelMetric(PM_DefaultFrameWidth, option, widget);
            result.rwidth() += 2 * (TextStyles::scaled(fusionSide + kButtonPaddingX) - fusionSide);
        }
        if (button != nullptr && !button->icon.isNull() && !button->text.isEmpty()) {
            result.rwidth() += TextStyles::scaled(kButtonSymbolGap) - kFusionSymbolGap;
        }
        if (button != nullptr && widget != nullptr && TextStyles::scale() > 1.0) {
            result.setHeight(std::max(result.height(), grownButtonHeight(*button, size, widget)));
        }
    }
    return result;
}

QRect QuelvoxStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    const QRect rect = QProxyStyle::subElementRect(element, option, widget);
    if (element == SE_LineEditContents && isFramedField(option)) {
        return rect.adjusted(fieldRoomX(), 0, -fieldRoomX(), 0);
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
    const qreal width = focused ? kFocusRingWidth : kEdgeWidth;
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
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(&option);
    const bool isDefault =
        enabled && button != nullptr && (button->features & QStyleOptionButton::DefaultButton) != 0;
    const QColor plate = isDefault ? defaultButtonColor(colours) : colours.color(QPalette::Button);
    const QColor text = colours.color(QPalette::ButtonText);
    QColor fill = plate;
    if (isDefault) {
        if (pressed) {
            fill = QVColors::mixed(plate, Qt::black, kDefaultPressedShare);
        } else if (hovered) {
            fill = QVColors::mixed(plate, Qt::white, kDefaultHoverShare);
        }
    } else if (pressed) {
        fill = QVColors::mixed(plate, text, kPressedShare);
    } else if (hovered) {
        fill = QVColors::mixed(plate, text, kHoverShare);
    }
    // A disabled plate sinks halfway into the window: at full brightness, with its faded edge and grey words,
    // it read as an empty text field.
    if (!enabled) {
        fill = QVColors::mixed(fill, colours.color(QPalette::Window), kDisabledEdgeFade);
    }
    // A plate that stands out from the window by itself (a tinted button) needs no drawn edge; a plain one
    // gets the control edge. The default's accent is rimmed in the accent's text shade, which sets it off at
    // 3:1 from the window and from a plain button beside it where the accent alone (deep enough for white
    // words) would not, on a dark page.
    const QColor window = colours.color(QPalette::Window);
    QColor edge = isDefault ? QVColors::accentForeground(colours)
                  : QVColors::contrast(plate, window) >= QVColors::kControlContrast ? fill
                                                                                    : QVColors::controlEdge(colours);
    if (!enabled) {
        edge = QVColors::faded(edge, kDisabledEdgeFade);
    }
    const bool focused =
        enabled && (option.state & State_HasFocus) != 0 && (option.state & State_KeyboardFocusChange) != 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRect face = option.rect;
    QColor line = edge;
    qreal lineWidth = kEdgeWidth;
    qreal radius = kButtonRadius;
    if (focused && isDefault) {
        // The ring, and inside it a gap in the window colour, so it shows around the filled plate.
        painter.setPen(QPen(focusRingColor(colours), kFocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inside(face, kFocusRingWidth), kButtonRadius, kButtonRadius);
        face = face.adjusted(kFocusRingWidth + 1, kFocusRingWidth + 1, -kFocusRingWidth - 1, -kFocusRingWidth - 1);
        radius -= kFocusRingWidth;
    } else if (focused) {
        line = focusRingColor(colours);
        lineWidth = kFocusRingWidth;
    }
    painter.setPen(QPen(line, lineWidth));
    painter.setBrush(fill);
    painter.drawRoundedRect(inside(face, lineWidth), radius, radius);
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
    case PE_IndicatorRadioButton:
        drawRadioButton(*option, *painter);
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int QuelvoxStyle::indicatorSide(const QWidget* widget) {
    // A check box or radio button grows with the words beside it (its own font, or a larger desktop
    // font), as large to click and to see as they are to read.
    if (widget == nullptr) {
        return TextStyles::scaled(kIndicatorSide);
    }
    return ControlMetrics::besideText(kIndicatorSide, widget->font());
}

QuelvoxStyle::IndicatorLook QuelvoxStyle::indicatorLook(const QStyleOption& option) {
    const QPalette& colours = option.palette;
    const bool enabled = (option.state & State_Enabled) != 0;
    const bool marked = (option.state & (State_On | State_NoChange)) != 0;
    const bool hovered = enabled && (option.state & State_MouseOver) != 0;
    IndicatorLook look;
    if (enabled && marked) {
        // The accent (deep enough for the white mark) outlined in the accent's text shade, which stands
        // out on dark pages.
        look.edge = QVColors::accentForeground(colours);
        look.fill = QVColors::accent(colours);
        look.mark = Qt::white;
    } else if (enabled) {
        look.edge = hovered ? QVColors::accentForeground(colours) : QVColors::controlEdge(colours);
        look.fill = colours.color(QPalette::Active, QPalette::Base);
    } else {
        // One that cannot be changed is a grey plate in its edge, as a disabled switch's track is, with its
        // mark in the control grey: plainly ticked or chosen, plainly not for clicking, and its edge still
        // seen at 3:1.
        look.edge = QVColors::controlEdge(colours);
        look.fill = QVColors::tone(QVColors::Tone::quaternary, colours);
        look.mark = QVColors::controlEdge(colours);
    }
    return look;
}

QRectF QuelvoxStyle::indicatorBox(const QRect& rect) {
    const qreal side = std::min(rect.width(), rect.height());
    return QRectF(QPointF(0, 0), QSizeF(side, side))
        .translated(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0)
        .adjusted(kCheckBoxEdge / 2, kCheckBoxEdge / 2, -kCheckBoxEdge / 2, -kCheckBoxEdge / 2);
}

void QuelvoxStyle::drawRadioButton(const QStyleOption& option, QPainter& painter) {
    const IndicatorLook look = indicatorLook(option);
    const QRectF box = indicatorBox(option.rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look.edge, kCheckBoxEdge));
    painter.setBrush(look.fill);
    painter.drawEllipse(box);
    if ((option.state & State_On) != 0) {
        const qreal dot = box.width() * kRadioDotShare;
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.mark);
        painter.drawEllipse(box.center(), dot / 2, dot / 2);
    }
    painter.restore();
}

void QuelvoxStyle::drawCheckBox(const QStyleOption& option, QPainter& painter) {
    const bool on = (option.state & State_On) != 0;
    const bool partly = (option.state & State_NoChange) != 0;
    const IndicatorLook look = indicatorLook(option);
    const QRectF box = indicatorBox(option.rect);
    const qreal side = box.width() + kCheckBoxEdge;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look.edge, kCheckBoxEdge));
    painter.setBrush(look.fill);
    const qreal radius = kCheckBoxRadius * side / kIndicatorSide;
    painter.drawRoundedRect(box, radius, radius);

    if (on || partly) {
        // The tick thickens with the box, so a larger one does not hold a hairline.
        painter.setPen(QPen(look.mark, std::max(kTickWidth, side * kTickShare), Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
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
