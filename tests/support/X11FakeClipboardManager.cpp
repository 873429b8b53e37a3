/*
 * Runs a small X client on a thread of its own, which claims the manager selection and then
 * answers selection requests one at a time until told to stop. The saved text and the connection
 * belong to that thread alone; the other threads see just the three atomics. A save request makes
 * it act as a requestor first, fetching the clipboard's text, and as the clipboard's owner
 * afterwards.
 */
#include "support/X11FakeClipboardManager.h"

#include "support/X11Waits.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <chrono>
#include <climits>

X11FakeClipboardManager::X11FakeClipboardManager() {
    m_thread = std::thread(&X11FakeClipboardManager::run, this);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits until the thread owns the selection, so a test can ask for a save straight after
    // construction. If the display cannot be opened, the full five seconds pass and isRunning()
    // stays false.
    while (!m_running && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

X11FakeClipboardManager::~X11FakeClipboardManager() {
    m_stop = true;
    m_thread.join();
}

void X11FakeClipboardManager::run() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom saveTargets = XInternAtom(display, "SAVE_TARGETS", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom property = XInternAtom(display, "_FAKE_MANAGER", False);
    XSetSelectionOwner(display, manager, window, CurrentTime);
    m_running = XGetSelectionOwner(display, manager) == window;
    std::string saved;
    while (!m_stop) {
        // XPending also looks at events already read into Xlib's queue, which would not make the
        // socket readable; polling without it could sleep on a waiting event. The 20 ms limit lets
        // the loop notice m_stop when no events come.
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 20);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionRequest) {
            continue;
        }
        XSelectionRequestEvent request = event.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // None tells the requestor that it was refused; it stands for every selection and target
        // not matched below.
        reply.property = None;
        if (request.selection == manager && request.target == saveTargets) {
            // Copy the text now, then serve it as the new owner.
            XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
            XEvent notify;
            if (waitForWindowEvent(display, window, SelectionNotify, notify, std::chrono::seconds(1)) &&
                notify.xselection.property != None) {
                Atom type = None;
                int format = 0;
                unsigned long count = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                // The length counts 32-bit units, so LONG_MAX / 4 asks for the whole property in
                // one read. True deletes the property once it has been read to the end.
                XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                                   &count, &after, &data);
                saved.assign(reinterpret_cast<const char*>(data), count);
                XFree(data);
                XSetSelectionOwner(display, clipboard, window, CurrentTime);
                ++m_saves;
            }
            reply.property = request.property;
        } else if (request.selection == clipboard && request.target == utf8) {
            XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(saved.data()), static_cast<int>(saved.size()));
            reply.property = request.property;
        } else if (request.selection == clipboard && request.target == targets) {
            // TARGETS lists what can be asked for; the atoms are long because Xlib expects that
            // for format 32, whatever the size of a long.
            long list[] = {static_cast<long>(targets), static_cast<long>(utf8)};
            XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list), 2);
            reply.property = request.property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }
    XCloseDisplay(display);
}
