#include "X11Probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <memory>

namespace X11Probe {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

std::vector<std::string> atomList(Display* display, Window window, const char* property) {
    std::vector<std::string> names;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(display, atoms[i]);
            names.emplace_back(name != nullptr ? name : "");
            XFree(name);
        }
        XFree(data);
    }
    return names;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

WindowFacts read(unsigned long window) {
    WindowFacts facts;
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        return facts;
    }
    XSetErrorHandler(ignoreErrors);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display.get(), window, &attributes) == 0) {
        return facts;
    }
    facts.exists = true;
    facts.overrideRedirect = attributes.override_redirect != 0;
    facts.types = atomList(display.get(), window, "_NET_WM_WINDOW_TYPE");
    facts.states = atomList(display.get(), window, "_NET_WM_STATE");

    if (XWMHints* hints = XGetWMHints(display.get(), window)) {
        facts.hasInputHint = (hints->flags & InputHint) != 0;
        facts.acceptsInput = hints->input != 0;
        XFree(hints);
    }

    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display.get(), window, XInternAtom(display.get(), "_NET_WM_USER_TIME", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (count == 1) {
            facts.hasUserTime = true;
            facts.userTime = *reinterpret_cast<const long*>(data);
        }
        XFree(data);
    }

    int boundingShaped = 0;
    int xb = 0;
    int yb = 0;
    int clipShaped = 0;
    int xc = 0;
    int yc = 0;
    unsigned int wb = 0;
    unsigned int hb = 0;
    unsigned int wc = 0;
    unsigned int hc = 0;
    if (XShapeQueryExtents(display.get(), window, &boundingShaped, &xb, &yb, &wb, &hb, &clipShaped, &xc, &yc, &wc,
                           &hc) != 0) {
        facts.boundingShaped = boundingShaped != 0;
    }
    int rectangles = 0;
    int ordering = 0;
    if (XRectangle* input = XShapeGetRectangles(display.get(), window, ShapeInput, &rectangles, &ordering)) {
        XFree(input);
    }
    facts.inputShapeRectangles = rectangles;
    return facts;
}

unsigned long focusedWindow() {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        return 0;
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display.get(), &focus, &revert);
    return focus;
}

}  // namespace X11Probe
