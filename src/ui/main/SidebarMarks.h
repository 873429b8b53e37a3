#pragma once

#include <QColor>
#include <QList>
#include <QPalette>

// What the sidebar's live light draws on, and the colour of its marks (a dot, a bar of the level meter):
// each piece of the light and the light itself read them from here.
namespace SidebarMarks {

// The sidebar's column, and the window the light is given where it stands alone.
QList<QColor> surfaces(const QPalette& palette);

// A mark in `colour`, deepened as little as it takes to stand out at 3:1 from each of surfaces().
QColor colour(const QColor& colour, const QPalette& palette);

}  // namespace SidebarMarks
