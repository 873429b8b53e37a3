#include "platform/desktop/x11/X11Errors.h"

#include "platform/desktop/x11/X11ErrorTrap.h"

#include <X11/Xlib.h>

#include <map>
#include <mutex>

namespace {

std::mutex g_mutex;
std::map<Display*, int> g_errors;
XErrorHandler g_previousHandler = nullptr;
std::once_flag g_installed;

int recordError(Display* display, XErrorEvent* event) {
    if (X11ErrorTrap::recordForOpenTrap(display, event->error_code)) {
        return 0;
    }
    {
        std::lock_guard lock(g_mutex);
        if (const auto found = g_errors.find(display); found != g_errors.end()) {
            if (found->second == Success) {
                found->second = event->error_code;
            }
            return 0;
        }
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

}  // namespace

namespace X11Errors {

void install() {
    std::call_once(g_installed, [] { g_previousHandler = XSetErrorHandler(recordError); });
}

void adopt(Display* display) {
    install();
    std::lock_guard lock(g_mutex);
    g_errors[display] = Success;
}

void release(Display* display) {
    std::lock_guard lock(g_mutex);
    g_errors.erase(display);
}

int take(Display* display) {
    std::lock_guard lock(g_mutex);
    const auto found = g_errors.find(display);
    if (found == g_errors.end()) {
        return Success;
    }
    const int error = found->second;
    found->second = Success;
    return error;
}

}  // namespace X11Errors
