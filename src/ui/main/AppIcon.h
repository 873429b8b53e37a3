#pragma once

#include <QIcon>
#include <QImage>

// The application's icon, drawn in code so that it is sharp at every size a desktop asks for.
namespace AppIcon {

QImage render(int size);
// Rendered at the sizes desktops use for title bars, task switchers and about boxes.
QIcon icon();

}  // namespace AppIcon
