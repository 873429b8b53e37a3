#pragma once

#include <QFont>
#include <QString>

// Where a wrapped text breaks into lines of even length rather than full lines and a word left alone on
// the last: the narrowest width up to `width` at which `text` (markup when `rich`) takes as many lines as
// at `width`, or `width` itself for a text of one line a paragraph.
namespace BalancedLines {

int width(const QFont& font, const QString& text, int width, bool rich = false);

}  // namespace BalancedLines
