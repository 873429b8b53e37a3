#pragma once

class QFont;

// How a control drawn around words grows with them. Its design sizes are for a font of `designPixels`;
// a larger desktop font (the text styles grow with it) gives the control the same room around its label,
// in proportion, rather than the design's pixels, where the larger letters would touch its edge.
namespace ControlMetrics {

// A length of the design (the air beside a label, a control's width) drawn around words of `designPixels`,
// for words of `font`'s size: in proportion (rounded up), never below the design's.
int grown(int designLength, const QFont& font, int designPixels);
// The same beside words of `pixels`.
int grown(int designLength, int pixels, int designPixels);

// A length of the design beside words of the design's body size (a check box, a switch) beside words of
// `font`: grown with them, or with the desktop's font where that is the larger.
int besideText(int designLength, const QFont& font);

// The height of a control whose design height is `designHeight` around one line of `font`: the line
// and the room the design leaves around it, grown with the font; never below the design height.
int height(int designHeight, const QFont& font, int designPixels);

// `font`'s size in pixels, however it was given.
int pixelsOf(const QFont& font);

}  // namespace ControlMetrics
