/*
 * Paints a flat text button with an optional leading symbol, sizeHint and paintEvent reserving the
 * same space for the symbol so that the text fits beside it.
 */
#include "ui/settings/PlainTextButton.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"

#include <QPainter>

namespace {
constexpr int kSymbolGap = 4;
}  // namespace

PlainTextButton::PlainTextButton(const QString& text, TextStyle style, Colour colour, QString symbol, QWidget* parent)
    : QAbstractButton(parent), m_colour(std::move(colour)), m_symbol(std::move(symbol)) {
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    TextStyles::apply(this, style);
}

QSize PlainTextButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // With text 50 wide, a font height of 16 and a symbol, the hint is 50 + 2 + 16 + 4 = 72 wide
    // and 16 + 4 = 20 high.
    int width = metrics.horizontalAdvance(text()) + 2;
    if (!m_symbol.isEmpty()) {
        width += metrics.height() + kSymbolGap;
    }
    return {width, metrics.height() + 4};
}

void PlainTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = isEnabled() ? m_colour(palette()) : QVColors::faded(m_colour(palette()), 0.5);
    QFont shown = font();
    shown.setUnderline(underMouse() && isEnabled());
    painter.setFont(shown);
    painter.setPen(colour);
    QRect area = rect();
    if (!m_symbol.isEmpty()) {
        const int size = QFontMetrics(font()).height();
        Symbol::paint(painter, m_symbol, QRectF(0, (height() - size) / 2.0, size, size), colour);
        area.setLeft(size + kSymbolGap);
    }
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text());
    // The ring shows only once focus in this window has been moved by keyboard, so a mouse click
    // alone does not bring it up.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(QVColors::withAlpha(QVColors::accent(palette()), 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 pen width, which keeps the stroke within the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
}
