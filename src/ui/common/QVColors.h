#pragma once

#include <QColor>
#include <QList>
#include <QPalette>

// The colours every page shares. Each is worked out from a palette, so it follows the light or dark
// appearance the moment the application palette changes; without an argument, the application's.
//
// What must stay readable (WCAG contrast, tested in both appearances on the window, a list or field,
// a card and the sidebar): text and symbols in a tone or a hue at 4.5:1, the edges and tracks of
// controls at 3:1. The quaternary tone, the separator and the vivid shades are for decoration only.
namespace QVColors {

// What text must keep against what it is drawn on; what the edge of a control and large text must keep.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kControlContrast = 3.0;
// What the ink of the smallest text (a caption, a figure of 11 px or less) keeps: antialiasing paints its thin
// strokes lighter than their ink, and ink at the text minimum reads under it.
inline constexpr double kSmallTextContrast = kTextContrast + 1.0;
// A little over a ratio, so that drawing in whole 8-bit channels cannot take a colour under it.
inline constexpr double kRoundingMargin = 0.1;

// `colour` with its opacity set to `alpha` (0…1).
QColor withAlpha(QColor colour, qreal alpha);
// `colour` with its opacity multiplied by `factor`.
QColor faded(QColor colour, qreal factor);
// `colour` as it shows over an opaque `surface`, its opacity mixed in.
QColor over(const QColor& colour, const QColor& surface);
// `colour` moved toward `with` by `share` (0 `colour`, 1 `with`; kept between), its opacity as well: a plate
// deepened under the pointer, a colour on its way to another.
QColor mixed(const QColor& colour, const QColor& with, qreal share);
// The WCAG contrast of two opaque colours, 1 to 21.
double contrast(const QColor& a, const QColor& b);
// The lowest opacity, from `floor` up to 1, at which `colour` drawn over each of `surfaces` still stands
// out from it at `ratio`:1: how far a control's symbol may fade for a quieter look and stay findable.
qreal leastOpacity(const QColor& colour, const QList<QColor>& surfaces, qreal floor, double ratio);
// `colour` with its opacity raised as little as it takes to stand out at `ratio`:1 from each of `surfaces`:
// a fade chosen for a quieter look stays where it reads and deepens where it would not.
QColor legible(const QColor& colour, const QList<QColor>& surfaces, double ratio = kTextContrast);
// Opaque `ink` moved toward `toward` (the text colour) as little as it takes to stand out at `ratio`:1 from
// each of `surfaces`: a hue on a tint of itself, which no opacity can lift.
QColor deepened(const QColor& ink, const QList<QColor>& surfaces, const QColor& toward, double ratio = kTextContrast);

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
// A card's plate as it shows over the window, at both ends of its sheen: what text on a card is seen on.
QList<QColor> cardSurfaces(const QPalette& palette);

// Text and symbol emphasis, from the palette's window text: full, secondary and tertiary (both still
// readable as text), and the faint quaternary for rules, placeholders' plates and inactive fills.
enum class Tone { primary, secondary, tertiary, quaternary };
QColor tone(Tone tone, const QPalette& palette);
QColor tone(Tone tone);
// Text in `tone` on the accent's selection plate (a chosen row of a list): the plate's own text colour,
// faded for the lesser tones only as far as it still reads at 4.5:1 on the plate. Anything drawn under
// such text on the plate must darken it, never lighten it.
QColor selectedTone(Tone tone, const QPalette& palette);

// The named colours of states and badges, for text and symbols: each with a light and a dark shade deep
// (or bright) enough to read as text on its appearance's surfaces.
enum class Hue { red, orange, yellow, green, blue, purple, gray };
QColor hue(Hue hue, const QPalette& palette);
QColor hue(Hue hue);
// The bright shade of a hue, for fills whose colour is decoration or that carry dark text: level bars,
// gradients, a strip along a card, the yellow "BETA" capsule. Never for text on the window.
QColor vivid(Hue hue, const QPalette& palette);
// A deep shade of a hue that carries white text (a filled pill or a prominent button), the same in
// both appearances.
QColor solid(Hue hue);
// The text that reads on `fill`: white where white reaches 4.5:1, else black (which then does).
QColor textOn(const QColor& fill);

// The edge of an unchecked box and the track of a switch that is off: 3:1 on every surface.
QColor controlEdge(const QPalette& palette);

// The sidebar's column, set a little apart from the page beside it.
QColor sidebarBackground(const QPalette& palette);

// The accent: the palette's Highlight, for selection plates and filled controls that carry white text.
QColor accent(const QPalette& palette);
QColor accent();
// The accent for text, links and thin symbols drawn on the window, and for the edge of a filled control:
// reads at 4.5:1 where the plain accent, deep enough for white text on it, is too dim on dark windows.
QColor accentForeground(const QPalette& palette);

}  // namespace QVColors
