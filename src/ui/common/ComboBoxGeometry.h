#pragma once

#include <QRect>
#include <QRectF>

// Where a combo box's words and its arrow go, grown with its words: the air before the words, the gap to
// the arrow and the air after it are the design's beside 13 px words and grow with larger ones, and the
// arrow is a chevron about 0.7 em wide, so a combo box at a larger font is the same picture, larger.
namespace ComboBoxGeometry {

struct Parts {
    QRect field;     // where the words go
    QRect arrowBox;  // the trailing part a click opens the list from
    QRectF chevron;  // the arrow's own extent, inside `arrowBox`
};

// The parts of a combo box filling `rect`, beside words of `fontPixels`.
Parts parts(const QRect& rect, int fontPixels);

// The width a combo box needs beside its widest words: the air, the gap and the arrow.
int roomBesideWords(int fontPixels);

}  // namespace ComboBoxGeometry
