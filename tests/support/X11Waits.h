#pragma once

#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>

// Waits of the tests' own X clients, on their own connection, without an event loop. Include from a
// source file only: Xlib's macros do not belong in headers that Qt code reads.

// Waits up to `limit` for an event of `type` on `window`; false when none came.
inline bool waitForWindowEvent(Display* display, Window window, int type, XEvent& event,
                               std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!XCheckTypedWindowEvent(display, window, type, &event)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    return true;
}
