/*
 * Paints a flat symbol-and-word button whose size follows its text. The constructor and later
 * changes of content both go through setContent(), which stores the new content and asks for
 * layout and repainting. Each painting resolves the colour anew from the current palette, and the
 * pointer events only flip a flag it reads for the underline.
 */
#include "ui/dashboard/PlainActionButton.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QPainter>

namespace {

QFont buttonFont() {
    return TextStyles::systemFont(PlainActionButton::kPixels);
}

}  // namespace

PlainActionButton::PlainActionButton(const QString& symbol, const QString& text,
                                     std::function<QColor(const QPalette&)> colour, QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setContent(symbol, text, std::move(colour));
}

void PlainActionButton::setContent(const QString& symbol, const QString& text,
                                   std::function<QColor(const QPalette&)> colour) {
    m_symbol = symbol;
    m_colour = std::move(colour);
    setText(text);
    updateGeometry();
    // With an unchanged text, a new symbol or colour would otherwise not be repainted.
    update();
}

QSize PlainActionButton::sizeHint() const {
    const QFontMetrics metrics(buttonFont());
    // A word 30 pixels wide gives 12 + 4 + 30 + 2 = 48.
    return {kPixels + kSymbolGap + metrics.horizontalAdvance(text()) + 2, metrics.height() + 4};
}

void PlainActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = this->colour();
    if (isDown()) {
        colour = QVColors::faded(colour, 0.7);
    }
    const QRectF symbol(0, (height() - kPixels) / 2.0, kPixels, kPixels);
    Symbol::paint(painter, m_symbol, symbol, colour);
    QFont font = buttonFont();
    // Keyboard focus has no frame of its own here, so it shares the underline with the pointer.
    font.setUnderline(m_hovered || hasFocus());
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(kPixels + kSymbolGap, 0, width() - kPixels - kSymbolGap, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

void PlainActionButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void PlainActionButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}
