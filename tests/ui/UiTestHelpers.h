#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QImage>
#include <QRect>
#include <QSet>

#include <functional>

// Runs the event loop (timers, animations, deferred deletions) until `condition` holds or `timeoutMs`
// has passed; returns the condition's last value.
[[nodiscard]] inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Runs the event loop for `milliseconds`, letting animations and timers play out.
inline void runEventLoop(int milliseconds) {
    static_cast<void>(waitUntil([] { return false; }, milliseconds));  // a wait for nothing: no result
}

// Counts the distinct colours of an image: a blank or single-colour rendering has one or two.
inline int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            colours.insert(line[x]);
        }
    }
    return static_cast<int>(colours.size());
}

// The middle row of what is drawn in `area` of a picture: halfway between the first and the last row
// that holds anything but the colour at the area's top-left corner (where a title, a mark or a message
// sits vertically); -1 when the area is blank.
inline double inkMiddle(const QImage& picture, const QRect& area) {
    const QColor background = picture.pixelColor(area.topLeft());
    int first = -1;
    int last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (picture.pixelColor(x, y) != background) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? -1.0 : (first + last) / 2.0;
}
