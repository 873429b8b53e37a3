#pragma once

class QLayout;

namespace LayoutHeight {

// The height `layout` takes at `width`: its wrapped words on all the lines they need, and never less than
// its least. For a window of fixed width that sets its height to its words.
int atWidth(QLayout* layout, int width);

}  // namespace LayoutHeight
