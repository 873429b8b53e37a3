/*
 * Lays text out one QChar at a time, giving every digit a cell as wide as the widest of 0 to 9 and
 * other characters their own advance. Measuring and drawing step by the same rule, so a width
 * taken with the painter's font matches what is drawn.
 */
#include "indicators/TabularText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace TabularText {

namespace {

double digitWidth(const QFontMetricsF& metrics) {
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    }
    return widest;
}

}  // namespace

double width(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const double cell = digitWidth(metrics);
    double total = 0;
    for (const QChar c : text) {
        total += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    }
    return total;
}

void draw(QPainter& painter, const QPointF& origin, const QString& text) {
    const QFontMetricsF metrics(painter.font());
    const double cell = digitWidth(metrics);
    double x = origin.x();
    for (const QChar c : text) {
        const double advance = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            // With a cell of 8 and an advance of 6 the digit starts 1 further right, yet x still
            // moves by 8.
            painter.drawText(QPointF(x + (cell - advance) / 2.0, origin.y()), QString(c));
            x += cell;
        } else {
            painter.drawText(QPointF(x, origin.y()), QString(c));
            x += advance;
        }
    }
}

}  // namespace TabularText
