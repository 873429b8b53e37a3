/*
 * Paints a faint disc with a symbol centred on it, both sized through the same font scaling. The
 * pointer events keep a hover flag and ask for a repaint, and the painting combines that flag with
 * the enabled, pressed and focus states from QAbstractButton.
 */
#include "ui/dashboard/RoundSymbolButton.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QPainter>

RoundSymbolButton::RoundSymbolButton(const QString& symbol, const QString& toolTip, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol) {
    setToolTip(toolTip);
    // The button shows no words, so the tool tip also serves as its name for screen readers.
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RoundSymbolButton::sizeHint() const {
    // As large as the words beside it, with the desktop's font.
    const int side = TextStyles::scaled(kSymbolSize + 2 * kPadding);
    // Unscaled, a side is 11 + 2 * 6 = 23.
    return {side, side};
}

void RoundSymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = QVColors::tone(QVColors::Tone::secondary, palette());
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    // A little darker under the pointer or while pressed, so the button answers the hand; with nothing to
    // do, a faint disc and symbol.
    const bool enabled = isEnabled();
    // The first state that holds wins, so pressed outranks hovered: 0.05 disabled, 0.25 pressed,
    // 0.18 hovered, 0.1 at rest.
    const double discOpacity = kDiscOpacity * (!enabled ? 0.5 : isDown() ? 2.5 : m_hovered ? 1.8 : 1.0);
    painter.setBrush(QVColors::faded(secondary, discOpacity));
    painter.drawEllipse(disc);
    if (hasFocus()) {
        painter.setPen(QPen(QVColors::accent(palette()), 1.5));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, so moving in by half its 1.5 width keeps the ring inside the
        // disc.
        painter.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    const QSizeF symbol(TextStyles::scaled(kSymbolSize), TextStyles::scaled(kSymbolSize));
    Symbol::paint(painter, m_symbol, QRectF(disc.center() - QPointF(symbol.width(), symbol.height()) / 2, symbol),
                  enabled ? secondary : QVColors::tone(QVColors::Tone::quaternary, palette()));
}

void RoundSymbolButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void RoundSymbolButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}
