#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QImage>
#include <QSet>

#include <functional>

// Runs the event loop (timers, animations, deferred deletions) until `condition` holds or `timeoutMs`
// has passed; returns the condition's last value.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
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
    waitUntil([] { return false; }, milliseconds);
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
