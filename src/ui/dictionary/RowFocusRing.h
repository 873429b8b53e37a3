#pragma once

#include <QRectF>

class QPainter;
class QPalette;

// The ring around the row a keyboard user acts on in the dictionary's lists: the accent's text shade,
// which keeps 3:1 on the window and on a card in both appearances, a little outside what it marks.
namespace RowFocusRing {

// How far the ring reaches past the rectangle it surrounds.
constexpr qreal kOutset = 3.0;
constexpr qreal kWidth = 2.0;
// Around a row that has no card of its own (a section's header, a shortcut): the ring stands this far
// off the row's content at the sides, with these corners.
constexpr int kPlainRowPaddingX = 6;
constexpr qreal kPlainRowRadius = 6.0;

// Draws the ring around `around` (a card or a row), whose corners have `radius`.
void paint(QPainter& painter, const QRectF& around, qreal radius, const QPalette& palette);

}  // namespace RowFocusRing
