#pragma once

#include <string>
#include <vector>

// What another X11 client sees of a window: read over a connection of the test's own, apart from the
// application's. Kept apart from Qt code, whose headers and X11's do not mix.
namespace X11Probe {

struct WindowFacts {
    bool exists = false;
    std::vector<std::string> types;   // _NET_WM_WINDOW_TYPE
    std::vector<std::string> states;  // _NET_WM_STATE
    bool hasInputHint = false;        // WM_HINTS says whether it takes the keyboard...
    bool acceptsInput = true;         // ...and what it says
    bool hasUserTime = false;
    long userTime = -1;  // _NET_WM_USER_TIME
    bool overrideRedirect = false;
    bool boundingShaped = false;    // cut to a shape other than its rectangle
    int inputShapeRectangles = -1;  // 0: clicks pass through it
};

WindowFacts read(unsigned long window);

// The window that has the keyboard focus (0 when none).
unsigned long focusedWindow();

}  // namespace X11Probe
