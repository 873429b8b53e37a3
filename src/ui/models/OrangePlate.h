#pragma once

#include <QColor>
#include <QPalette>

// The plate of the page's notices: orange at 6 % with an orange hairline at 20 %.
namespace OrangePlate {

QColor fill(const QPalette& palette);
QColor border(const QPalette& palette);

}  // namespace OrangePlate
