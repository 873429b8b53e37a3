#include "ui/common/ToggleSwitch.h"

#include "ui/common/ControlMetrics.h"
#include "ui/common/QVColors.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal kKnobInset = 2.0;  // two pixels of track show around the knob
constexpr qreal kSwitchEdgeWidth = 1.0;

}  // namespace

ToggleSwitch::ToggleSwitch(const QString& text, TextStyle style, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    TextStyles::apply(this, style);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ToggleSwitch::trackSize(const QFont& font) {
    const int height = ControlMetrics::besideText(kTrackHeight, font);
    // The design's proportions, so the knob travels as far at every size.
    return {static_cast<int>(std::lround(static_cast<double>(height) * kTrackWidth / kTrackHeight)), height};
}

QSize ToggleSwitch::sizeHint() const {
    const QFontMetrics metrics(font());
    const QSize track = trackSize(font());
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + kLabelGap;
    return {textWidth + track.width() + 2, std::max(metrics.height(), track.height()) + 2};
}

QSize ToggleSwitch::minimumSizeHint() const {
    return sizeHint();
}

QRect ToggleSwitch::trackRect() const {
    const QSize track = trackSize(font());
    return {width() - track.width() - 1, (height() - track.height()) / 2, track.width(), track.height()};
}

bool ToggleSwitch::hitButton(const QPoint& position) const {
    // The whole row answers, as a switch with its label does.
    return rect().contains(position);
}

void ToggleSwitch::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    m_keyboardFocus.focusIn(*event);
    update();
}

void ToggleSwitch::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    m_keyboardFocus.focusOut(*event);
    update();
}

void ToggleSwitch::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    m_keyboardFocus.hidden();
}

void ToggleSwitch::paintSwitch(QPainter& painter, const QRect& track, bool isOn, bool isEnabled,
                               const QPalette& colours) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Every state keeps a track or an edge that stands out from the page: a solid track while enabled
    // (the accent when on, the control grey when off), an outline with a grey knob while disabled.
    // A stroked edge sits half a pixel inside the track so that it stays within it.
    const qreal inset = isEnabled && !isOn ? 0.0 : kSwitchEdgeWidth / 2;
    const QRectF outline = QRectF(track).adjusted(inset, inset, -inset, -inset);
    const qreal radius = outline.height() / 2.0;
    const QColor edge = QVColors::controlEdge(colours);
    QColor knobColour = Qt::white;
    if (!isEnabled) {
        painter.setPen(QPen(edge, kSwitchEdgeWidth));
        painter.setBrush(QVColors::tone(QVColors::Tone::quaternary, colours));
        knobColour = edge;
    } else if (isOn) {
        // The accent is deep enough for the white knob; its lighter text shade outlines it on dark pages.
        painter.setPen(QPen(QVColors::accentForeground(colours), kSwitchEdgeWidth));
        painter.setBrush(QVColors::accent(colours));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(edge);
    }
    painter.drawRoundedRect(outline, radius, radius);

    const qreal knob = track.height() - 2 * kKnobInset;
    const qreal knobLeft = isOn ? track.right() + 1 - kKnobInset - knob : track.left() + kKnobInset;
    const QRectF knobRect(knobLeft, track.top() + kKnobInset, knob, knob);
    painter.setPen(isEnabled ? QPen(QVColors::withAlpha(Qt::black, 0.15), 0.5) : QPen(Qt::NoPen));
    painter.setBrush(knobColour);
    painter.drawEllipse(knobRect);
    painter.restore();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const bool enabled = isEnabled();

    const QRect track = trackRect();
    const QRect textArea(0, 0, std::max(0, track.left() - kLabelGap), height());
    painter.setPen(enabled ? QVColors::tone(QVColors::Tone::primary, colours)
                           : colours.color(QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
    paintSwitch(painter, track, isChecked(), enabled, colours);

    if (m_keyboardFocus.showsRing(*this)) {
        const qreal radius = track.height() / 2.0;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QVColors::withAlpha(QVColors::accent(colours), 0.6), 2));
        painter.drawRoundedRect(QRectF(track).adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }
}
