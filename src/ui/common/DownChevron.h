#pragma once

#include <QSizeF>

class QColor;
class QPainter;
class QRectF;

// The small chevron pointing down that says a control opens a list (a combo box, a pop-up menu's button):
// its two strokes meet at a right angle, and the stroke thickens as the chevron grows with its words.
namespace DownChevron {

// A chevron `width` wide: as tall as its strokes need to meet at a right angle.
QSizeF size(qreal width);

// Draws the chevron into `extent`, its round ends inside it, in `colour`.
void paint(QPainter& painter, const QRectF& extent, const QColor& colour);

}  // namespace DownChevron
