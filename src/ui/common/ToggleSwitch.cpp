#include "ui/common/ToggleSwitch.h"

#include "ui/common/QVColors.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// A disabled switch keeps its shape but recedes.
constexpr qreal kDisabledOpacity = 0.45;
constexpr qreal kKnobInset = 1.5;

}  // namespace

ToggleSwitch::ToggleSwitch(const QString& text, TextStyle style, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    TextStyles::apply(this, style);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    const QFontMetrics metrics(font());
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + kLabelGap;
    return {textWidth + kTrackWidth + 2, std::max(metrics.height(), kTrackHeight) + 2};
}

QSize ToggleSwitch::minimumSizeHint() const {
    return sizeHint();
}

QRect ToggleSwitch::trackRect() const {
    return {width() - kTrackWidth - 1, (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight};
}

bool ToggleSwitch::hitButton(const QPoint& position) const {
    // The whole row answers, as a switch with its label does.
    return rect().contains(position);
}

void ToggleSwitch::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    update();
}

void ToggleSwitch::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    m_keyboardFocus = false;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(kDisabledOpacity);
    }

    const QRect track = trackRect();
    const QRect textArea(0, 0, std::max(0, track.left() - kLabelGap), height());
    painter.setPen(QVColors::tone(QVColors::Tone::primary, palette()));
    painter.setFont(font());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));

    const qreal radius = track.height() / 2.0;
    QPainterPath trackPath;
    trackPath.addRoundedRect(QRectF(track), radius, radius);
    const QColor off = QVColors::tone(QVColors::Tone::quaternary, palette());
    painter.fillPath(trackPath, isChecked() ? QVColors::accent(palette()) : off);

    const qreal knob = track.height() - 2 * kKnobInset;
    const qreal knobLeft = isChecked() ? track.right() + 1 - kKnobInset - knob : track.left() + kKnobInset;
    const QRectF knobRect(knobLeft, track.top() + kKnobInset, knob, knob);
    painter.setPen(QPen(QVColors::withAlpha(Qt::black, 0.15), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);

    if (hasFocus() && m_keyboardFocus) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QVColors::withAlpha(QVColors::accent(palette()), 0.6), 2));
        painter.drawRoundedRect(QRectF(track).adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }
}
