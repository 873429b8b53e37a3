#include "ui/main/SidebarMarks.h"

#include "ui/common/QVColors.h"

namespace SidebarMarks {

QList<QColor> surfaces(const QPalette& palette) {
    return {QVColors::sidebarBackground(palette), palette.color(QPalette::Window)};
}

QColor colour(const QColor& colour, const QPalette& palette) {
    return QVColors::legible(colour, surfaces(palette), QVColors::kControlContrast);
}

}  // namespace SidebarMarks
