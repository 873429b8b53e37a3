#pragma once

class QColor;
class QPainter;
class QRectF;

// The microphone drawn by the tray image and the app icon, so both show the same shape.
namespace MicrophoneGlyph {

// Paints the glyph centred in `box` (the shape keeps its own proportions) in one flat colour.
void paint(QPainter& painter, const QRectF& box, const QColor& color);

}  // namespace MicrophoneGlyph
