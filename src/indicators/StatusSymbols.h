#pragma once

class QColor;
class QPainter;
class QRectF;

// The small symbols of the toasts, drawn in code like MicrophoneGlyph so that they look the same on
// every desktop and icon theme. Each fills `box` (keeping its own proportions) in one colour; the marks
// inside the filled ones are cut out, so the panel shows through them.
namespace StatusSymbols {

enum class Symbol {
    infoCircleFill,           // "info.circle.fill"
    checkmarkCircleFill,      // "checkmark.circle.fill"
    exclamationTriangleFill,  // "exclamationmark.triangle.fill"
    xmarkOctagonFill,         // "xmark.octagon.fill"
    textBadgeCheckmark,       // "text.badge.checkmark"
};

void paint(QPainter& painter, const QRectF& box, Symbol symbol, const QColor& color);

}  // namespace StatusSymbols
