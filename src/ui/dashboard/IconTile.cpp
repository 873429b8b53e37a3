#include "ui/dashboard/IconTile.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"
#include "ui/common/TextStyle.h"

#include <QPainter>

IconTile::IconTile(const QString& symbol, std::function<QColor(const QPalette&)> colour, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_colour(std::move(colour)) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize IconTile::sizeHint() const {
    const int side = TextStyles::scaled(kSize);
    return {side, side};
}

void IconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = colour();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QVColors::withAlpha(tint, kTintOpacity));
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    const double side = width();
    const double symbol = TextStyles::scaled(kSymbolSize);
    const QRectF symbolBox(QPointF((side - symbol) / 2.0, (side - symbol) / 2.0), QSizeF(symbol, symbol));
    Symbol::paint(painter, m_symbol, symbolBox, tint);
}
