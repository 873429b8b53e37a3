#pragma once

#include <QColor>
#include <QPalette>

// The colours every page shares. Each is worked out from a palette, so it follows the light or dark
// appearance the moment the application palette changes; without an argument, the application's.
namespace QVColors {

// `colour` with its opacity set to `alpha` (0…1).
QColor withAlpha(QColor colour, qreal alpha);
// `colour` with its opacity multiplied by `factor`.
QColor faded(QColor colour, qreal factor);

// The hairline around a card: the separator colour at 80 %.
QColor cardBorder(const QPalette& palette);
QColor cardBorder();
// The border of the chosen card of a group: the accent (Highlight) at 40 %.
QColor cardBorderSelected(const QPalette& palette);
QColor cardBorderSelected();

// The translucent plate of a card and the sheen over it (top-left and bottom-right stops).
QColor cardFill(const QPalette& palette);
QColor cardSheenStart();
QColor cardSheenEnd();

// Text and symbol emphasis, from the palette's window text: full, secondary, tertiary, and the faint
// quaternary used for placeholders and rules.
enum class Tone { primary, secondary, tertiary, quaternary };
QColor tone(Tone tone, const QPalette& palette);
QColor tone(Tone tone);

// The named colours of states and badges, each with a light and a dark shade that reads on its
// appearance.
enum class Hue { red, orange, yellow, green, blue, purple, gray };
QColor hue(Hue hue, const QPalette& palette);
QColor hue(Hue hue);

// The sidebar's column, set a little apart from the page beside it.
QColor sidebarBackground(const QPalette& palette);

// The accent: the palette's Highlight.
QColor accent(const QPalette& palette);
QColor accent();
// The accent for symbols and links drawn on the window: lifted on dark windows, where the plain accent
// is too dim for thin shapes.
QColor accentForeground(const QPalette& palette);

}  // namespace QVColors
