#include "ui/common/LayoutHeight.h"

#include <QLayout>

#include <algorithm>

namespace LayoutHeight {

int atWidth(QLayout* layout, int width) {
    layout->activate();
    const int height =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    return std::max(height, layout->totalMinimumSize().height());
}

}  // namespace LayoutHeight
