#include "ui/dashboard/IconTile.h"

#include "ui/common/QVColors.h"
#include "ui/common/Symbol.h"

#include <QPainter>

IconTile::IconTile(const QString& symbol, std::function<QColor(const QPalette&)> colour, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_colour(std::move(colour)) {
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = colour();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QVColors::withAlpha(tint, kTintOpacity));
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    const QRectF symbolBox(QPointF((kSize - kSymbolSize) / 2.0, (kSize - kSymbolSize) / 2.0),
                           QSizeF(kSymbolSize, kSymbolSize));
    Symbol::paint(painter, m_symbol, symbolBox, tint);
}
