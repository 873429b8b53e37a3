#pragma once

#include <QFont>
#include <QString>

// A text laid out in lines of a width and cut to its first lines, the last one shown ending in an
// ellipsis when more follows. Line breaks in the text start lines of their own.
namespace LineClamp {

// The lines, joined by "\n".
QString clamp(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace LineClamp
