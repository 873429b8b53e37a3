#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

// The application's icon, drawn in code so that it is sharp at every size a desktop asks for.
namespace AppIcon {

QImage render(int size);
// The same drawing as an SVG document, for icon themes that scale it themselves.
QByteArray svg();
// Rendered at the sizes the icon theme holds (those desktops use for title bars, task switchers and
// about boxes).
QIcon icon();

}  // namespace AppIcon
