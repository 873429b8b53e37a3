#pragma once

#include <QFont>

class QWidget;

// The one table of text styles. Sizes are logical pixels (the points of a design), so text keeps its
// size against the pixel-sized layouts whatever the desktop's font DPI is.
enum class TextStyle {
    largeTitle,   // 26, regular
    title1,       // 22, regular
    title2,       // 17, regular
    title3,       // 15, regular
    headline,     // 13, semibold
    body,         // 13, regular
    callout,      // 12, regular
    subheadline,  // 11, regular
    footnote,     // 10, regular
    caption,      // 10, regular
    caption2,     // 10, medium
};

// How the letters are drawn: the desktop's sans serif, or its monospace (status words, timers).
enum class FontDesign { standard, monospaced };

namespace TextStyles {

// The pixel size and weight of `style`.
int pixelSize(TextStyle style);
QFont::Weight weight(TextStyle style);

// The application font at `style`'s size and weight.
QFont font(TextStyle style);
// The application font at `pixels` and `weight`, for a size no style has ("the 8-point bold
// monospaced word").
QFont systemFont(int pixels, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);

// Sets `widget`'s font to `style`.
void apply(QWidget* widget, TextStyle style);

}  // namespace TextStyles
