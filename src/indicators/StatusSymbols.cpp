/*
 * Paints small filled status symbols as vector paths, so that they stay sharp at any size. paint()
 * fits a centred square into the box, one builder per symbol returns a path in that square, and
 * the path is filled in a single colour. In the circle, triangle and octagon the mark is cut out
 * as a hole, through which the background shows; the text symbol is made of strokes alone.
 */
#include "indicators/StatusSymbols.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace StatusSymbols {

namespace {

// Everything is laid out on a unit square and scaled into the box.
struct Unit {
    // Has to be square: len() measures by the width only, and at() would otherwise distort the
    // shapes.
    QRectF square;
    QPointF at(double x, double y) const {
        return {square.left() + x * square.width(), square.top() + y * square.height()};
    }
    double len(double v) const { return v * square.width(); }
};

// Turns a line into the area it would cover, because only areas can be subtracted, united and
// filled. The round caps add half the width at both ends.
QPainterPath stroke(const QPainterPath& path, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath circle(const Unit& u) {
    QPainterPath path;
    path.addEllipse(u.square);
    return path;
}

QPainterPath infoCircle(const Unit& u) {
    QPainterPath mark;
    // The dot is 0.14 across: in a square of 100 it spans 43 to 57 and 21 to 35.
    mark.addEllipse(QRectF(u.at(0.43, 0.21), u.at(0.57, 0.35)));
    QPainterPath stem;
    stem.moveTo(u.at(0.5, 0.46));
    stem.lineTo(u.at(0.5, 0.74));
    mark.addPath(stroke(stem, u.len(0.13)));
    return circle(u).subtracted(mark);
}

QPainterPath checkmarkCircle(const Unit& u) {
    QPainterPath check;
    check.moveTo(u.at(0.29, 0.52));
    check.lineTo(u.at(0.44, 0.67));
    check.lineTo(u.at(0.71, 0.35));
    return circle(u).subtracted(stroke(check, u.len(0.11)));
}

QPainterPath exclamationTriangle(const Unit& u) {
    QPainterPath outline;
    // The corners leave room for the stroke added below, which reaches 0.05 beyond the outline:
    // the base at 0.9 ends at 0.95.
    outline.moveTo(u.at(0.5, 0.08));
    outline.lineTo(u.at(0.96, 0.9));
    outline.lineTo(u.at(0.04, 0.9));
    outline.closeSubpath();
    // Rounded corners: the triangle grown by a round stroke.
    QPainterPath triangle = outline.united(stroke(outline, u.len(0.1)));
    QPainterPath mark;
    QPainterPath bar;
    bar.moveTo(u.at(0.5, 0.38));
    bar.lineTo(u.at(0.5, 0.6));
    mark.addPath(stroke(bar, u.len(0.11)));
    mark.addEllipse(QRectF(u.at(0.44, 0.68), u.at(0.56, 0.8)));
    return triangle.subtracted(mark);
}

QPainterPath xmarkOctagon(const Unit& u) {
    QPainterPath octagon;
    const QPointF centre = u.at(0.5, 0.5);
    // A regular octagon whose flat sides touch the square.
    const double radius = u.len(0.5) / std::cos(std::numbers::pi / 8);
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5° puts flat sides, not corners, at the top, bottom, left and right. In a
        // square of 100 the radius is 50 ÷ cos 22.5° ≈ 54.1, so the first corner lies 50 to the
        // right of the centre and about 20.7 below it.
        const double angle = std::numbers::pi / 8 + i * std::numbers::pi / 4;
        const QPointF corner(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        i == 0 ? octagon.moveTo(corner) : octagon.lineTo(corner);
    }
    octagon.closeSubpath();
    QPainterPath cross;
    cross.moveTo(u.at(0.33, 0.33));
    cross.lineTo(u.at(0.67, 0.67));
    // A new move starts a separate line; drawing on from the last point would join the two arms of
    // the cross.
    cross.moveTo(u.at(0.67, 0.33));
    cross.lineTo(u.at(0.33, 0.67));
    return octagon.subtracted(stroke(cross, u.len(0.11)));
}

QPainterPath textBadgeCheckmark(const Unit& u) {
    QPainterPath lines;
    const double width = u.len(0.1);
    lines.moveTo(u.at(0.06, 0.22));
    lines.lineTo(u.at(0.9, 0.22));
    lines.moveTo(u.at(0.06, 0.47));
    lines.lineTo(u.at(0.9, 0.47));
    // The last line stops short at 0.42 to leave the lower right corner to the checkmark, which
    // starts at 0.55.
    lines.moveTo(u.at(0.06, 0.72));
    lines.lineTo(u.at(0.42, 0.72));
    QPainterPath shape = stroke(lines, width);
    QPainterPath check;
    check.moveTo(u.at(0.55, 0.78));
    check.lineTo(u.at(0.68, 0.9));
    check.lineTo(u.at(0.94, 0.6));
    return shape.united(stroke(check, width));
}

}  // namespace

void paint(QPainter& painter, const QRectF& box, Symbol symbol, const QColor& color) {
    // A box of 40 by 20 gives a square of 20, set 10 in from the left.
    const double side = std::min(box.width(), box.height());
    const Unit unit{QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side)};
    QPainterPath path;
    switch (symbol) {
    case Symbol::infoCircleFill:
        path = infoCircle(unit);
        break;
    case Symbol::checkmarkCircleFill:
        path = checkmarkCircle(unit);
        break;
    case Symbol::exclamationTriangleFill:
        path = exclamationTriangle(unit);
        break;
    case Symbol::xmarkOctagonFill:
        path = xmarkOctagon(unit);
        break;
    case Symbol::textBadgeCheckmark:
        path = textBadgeCheckmark(unit);
        break;
    }
    // Saved and restored so that the antialiasing set here does not stay on in the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, color);
    painter.restore();
}

}  // namespace StatusSymbols
