/*
 * Takes a snapshot of the connected screens and answers which one a panel should use. The lookups
 * return pointers into the snapshot's own list, so these hold only while the layout lives and its
 * list is unchanged.
 */
#include "indicators/ScreenLayout.h"

#include <QGuiApplication>
#include <QScreen>

ScreenLayout ScreenLayout::current() {
    ScreenLayout layout;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen == primary) {
            // Read before the append, the size is the index this screen is about to get.
            layout.primaryIndex = static_cast<int>(layout.screens.size());
        }
        layout.screens.push_back({screen->name(), screen->geometry(), screen->availableGeometry()});
    }
    return layout;
}

const ScreenGeometry* ScreenLayout::primary() const {
    // Covers both −1 and an index beyond a list filled by hand.
    return primaryIndex >= 0 && primaryIndex < screens.size() ? &screens[primaryIndex] : nullptr;
}

const ScreenGeometry* ScreenLayout::primaryOrFirst() const {
    if (const ScreenGeometry* found = primary()) {
        return found;
    }
    return screens.isEmpty() ? nullptr : &screens.front();
}

const ScreenGeometry* ScreenLayout::firstIntersecting(const QRect& rect) const {
    for (const ScreenGeometry& screen : screens) {
        if (screen.geometry.intersects(rect)) {
            return &screen;
        }
    }
    return nullptr;
}
