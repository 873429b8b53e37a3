#include "indicators/ToastPlacement.h"

#include <algorithm>

namespace ToastPlacement {

QRect frame(const QSize& size, const QRect& recorder, const ScreenLayout& layout) {
    int x = recorder.x() + recorder.width() / 2 - size.width() / 2;
    int y = recorder.y() - kGap - size.height();
    const ScreenGeometry* screen = layout.firstIntersecting(recorder);
    if (screen == nullptr) {
        screen = layout.primary();
    }
    if (screen == nullptr) {
        return {QPoint(x, y), size};
    }
    const QRect& visible = screen->available;
    x = std::max(x, visible.x() + kMargin);
    // The right edge wins on a screen narrower than the panel and its margins.
    x = std::min(visible.x() + visible.width() - size.width() - kMargin, x);
    if (y < visible.y() + kMargin) {
        y = recorder.y() + recorder.height() + kGap;
    }
    y = std::min(y, visible.y() + visible.height() - kMargin - size.height());
    return {QPoint(x, y), size};
}

}  // namespace ToastPlacement
