/*
 * Asks the owner of PRIMARY to convert its selection and returns the answer as UTF-8, over a
 * connection opened and closed within the one call. The request names a property on a window of
 * our own; the owner writes there and sends SelectionNotify, after which the property is read.
 * UTF8_STRING is tried first and STRING after a refusal, with one deadline covering both.
 */
#include "platform/desktop/x11/X11SelectionReader.h"

#include "platform/desktop/x11/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Far beyond any word or phrase for the dictionary; an owner offering more is cut off here.
constexpr long kMaxLength32 = 16 * 1024;

// A Latin-1 byte equals its code point, so values below 0x80 stay as they are and the rest take
// two bytes. For example 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
std::string latin1ToUtf8(const unsigned char* data, unsigned long length) {
    std::string text;
    text.reserve(length);
    for (unsigned long index = 0; index < length; ++index) {
        const unsigned char c = data[index];
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
        } else {
            text.push_back(static_cast<char>(0xC0 | (c >> 6)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return text;
}

// Owns the display and a window created on first use. Copying is off because two copies would
// close the same display. display() is null when the connection failed, and window() must not be
// called then.
class Connection {
public:
    explicit Connection(const char* name) : m_display(XOpenDisplay(name)) {
        if (m_display) {
            X11Errors::adopt(m_display);
        }
    }
    ~Connection() {
        if (m_display) {
            if (m_window) {
                XDestroyWindow(m_display, m_window);
            }
            // Comes before XCloseDisplay, while the pointer still names an open connection.
            X11Errors::release(m_display);
            XCloseDisplay(m_display);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return m_display; }
    Window window() {
        if (!m_window) {
            // Never mapped, so nothing appears on screen: it only receives the property and the
            // notification.
            m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        }
        return m_window;
    }

private:
    Display* m_display;
    Window m_window = 0;
};

// Waits for the owner's SelectionNotify; false when the deadline passes first.
bool waitForNotify(Display* display, Window window, SteadyClock::time_point deadline, XEvent& event) {
    for (;;) {
        // Xlib may already have read events from the socket into its own queue, where poll would
        // not see them, so the queue is emptied before each wait. Events other than our
        // notification are discarded.
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (event.type == SelectionNotify && event.xselection.requestor == window) {
                return true;
            }
        }
        // Recomputed on each round, so a poll that wakes early or for another event does not
        // extend the deadline. Less than one whole millisecond rounds down to 0 and ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
}

}  // namespace

namespace X11SelectionReader {

Result readPrimary(const char* displayName, std::chrono::milliseconds timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    Connection connection(displayName);
    Display* display = connection.display();
    if (!display) {
        return {Outcome::noDisplay, {}};
    }
    // Without an owner the server would refuse each conversion, which would look like noText;
    // asking first keeps the two outcomes apart.
    if (XGetSelectionOwner(display, XA_PRIMARY) == None) {
        return {Outcome::noOwner, {}};
    }
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "QUELVOX_SELECTION", False);
    const Atom incremental = XInternAtom(display, "INCR", False);
    const Window window = connection.window();
    for (const Atom target : {utf8, static_cast<Atom>(XA_STRING)}) {
        XConvertSelection(display, XA_PRIMARY, target, property, window, CurrentTime);
        XFlush(display);
        XEvent event;
        if (!waitForNotify(display, window, deadline, event)) {
            return {Outcome::timedOut, {}};
        }
        if (event.xselection.property == None) {
            continue;  // the owner cannot give this form; try the next
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units: 16 * 1024 of them are 65536 bytes. The True argument
        // deletes the property once it has been read to its end.
        const int status = XGetWindowProperty(display, window, property, 0, kMaxLength32, True, AnyPropertyType, &type,
                                              &format, &count, &after, &data);
        Result result{Outcome::noText, {}};
        // An INCR reply only announces a transfer in pieces and holds no text itself, so it stays
        // noText, as does data that is not made of bytes.
        if (status == Success && data && format == 8 && type != incremental) {
            // The type the owner actually wrote decides the decoding, not the target asked for, so
            // a STRING answer to the UTF8_STRING request is still converted.
            if (type == XA_STRING) {
                result = {Outcome::text, latin1ToUtf8(data, count)};
            } else {
                result = {Outcome::text, std::string(reinterpret_cast<const char*>(data), count)};
            }
        }
        if (data) {
            XFree(data);
        }
        X11Errors::take(display);
        return result;
    }
    return {Outcome::noText, {}};
}

}  // namespace X11SelectionReader
