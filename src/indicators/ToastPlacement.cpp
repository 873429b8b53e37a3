/*
 * Centres a panel over the recorder's rectangle, then pushes it inside the available area of the
 * screen it picked. The order of the clamps decides which edge wins when not everything fits.
 */
#include "indicators/ToastPlacement.h"

#include <algorithm>

namespace ToastPlacement {

namespace {

const ScreenGeometry* screenFor(const QRect& recorder, const ScreenLayout& layout) {
    const ScreenGeometry* screen = layout.firstIntersecting(recorder);
    return screen != nullptr ? screen : layout.primary();
}

}  // namespace

QRect frame(const QSize& size, const QRect& recorder, const ScreenLayout& layout) {
    int x = recorder.x() + recorder.width() / 2 - size.width() / 2;
    // With the recorder at y 100 and a panel 40 high, this gives 100 - 8 - 40 = 52.
    int y = recorder.y() - kGap - size.height();
    const ScreenGeometry* screen = screenFor(recorder, layout);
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
    // Applied last, so the bottom margin wins over the top one. When there is too little room
    // below as well, the panel is moved up and may overlap the recorder.
    y = std::min(y, visible.y() + visible.height() - kMargin - size.height());
    return {QPoint(x, y), size};
}

std::optional<QSize> room(const QRect& recorder, const ScreenLayout& layout) {
    const ScreenGeometry* screen = screenFor(recorder, layout);
    if (screen == nullptr) {
        return std::nullopt;
    }
    return QSize(std::max(0, screen->available.width() - 2 * kMargin),
                 std::max(0, screen->available.height() - 2 * kMargin));
}

}  // namespace ToastPlacement
