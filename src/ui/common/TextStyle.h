#pragma once

#include <QFont>

class QWidget;

// The one table of text styles. Sizes are design pixels for an application font of 13 pixels: every size
// grows with the application font (Qt takes it from the desktop's), so a user who set a larger font on
// the desktop reads Quelvox larger too. A smaller desktop font keeps the design sizes, which are already
// the smallest that read well.
enum class TextStyle {
    largeTitle,   // 26, regular
    title1,       // 22, regular
    title2,       // 17, regular
    title3,       // 15, regular
    headline,     // 13, semibold
    body,         // 13, regular
    callout,      // 12, regular
    subheadline,  // 11, regular
    footnote,     // 11, regular
    caption,      // 11, regular
    caption2,     // 11, medium
};

// How the letters are drawn: the desktop's sans serif, or its monospace (status words, timers).
enum class FontDesign { standard, monospaced };

namespace TextStyles {

// The application font size the design sizes are drawn for: that of body text.
inline constexpr int kDesignBodyPixels = 13;

// How much larger than designed text is drawn: the application font's pixel size over the design's
// body size, never below 1.
qreal scale();
// `designPixels` at the current scale, for sizes that go with text (a symbol beside a line, a badge).
int scaled(int designPixels);

// The pixel size (scaled) and weight of `style`; its size at the design's scale.
int pixelSize(TextStyle style);
int designPixels(TextStyle style);
QFont::Weight weight(TextStyle style);

// The application font at `style`'s size and weight.
QFont font(TextStyle style);
// The application font at `style`'s size with another weight or design.
QFont font(TextStyle style, QFont::Weight weight, FontDesign design = FontDesign::standard);
// The application font at `designPixels` (scaled like the styles) and `weight`, for a size no style has
// ("the 8-point bold monospaced word").
QFont systemFont(int designPixels, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);

// Sets `widget`'s font to `style`.
void apply(QWidget* widget, TextStyle style);

}  // namespace TextStyles
