#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// The symbols of the interface by their names ("clock.fill", "speaker.wave.2"), drawn from our own
// SVG files in resources/icons (":/icons/<name>.svg"). The files are black shapes; a symbol takes its
// colour when drawn, so one file serves every tone and both appearances.
namespace Symbol {

// Every name with a file, sorted.
QStringList names();
bool exists(const QString& name);

// The symbol in a `size` × `size` logical-pixel square, tinted `colour`, at `devicePixelRatio`
// (the image carries that ratio). An unknown name gives a transparent image and a warning in the log,
// once per name.
QImage image(const QString& name, int size, const QColor& colour, qreal devicePixelRatio = 1.0);

// Draws the symbol centred in `box` (as a square of the box's smaller side) with `painter`'s device
// pixel ratio.
void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour);

// An icon for buttons and actions, tinted `colour`, sharp at the common sizes.
QIcon icon(const QString& name, const QColor& colour);

}  // namespace Symbol
