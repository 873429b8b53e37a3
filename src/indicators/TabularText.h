#pragma once

#include <QFont>
#include <QString>

class QPainter;
class QPointF;

// Text whose digits all take the same width, so that a running counter does not jitter as its digits
// change (Qt 6.4 cannot ask the font for tabular figures).
namespace TabularText {

double width(const QFont& font, const QString& text);
// Draws `text` with its left edge at `origin.x()` and its baseline at `origin.y()`.
void draw(QPainter& painter, const QPointF& origin, const QString& text);

}  // namespace TabularText
