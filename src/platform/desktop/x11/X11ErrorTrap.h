#pragma once

// Xlib reports a failed request (a window that vanished, a selection owner gone) through one handler for
// the whole process, and its default handler ends the process. Our X11 layers run their requests inside
// a trap: the process-wide handler (see X11Errors) records the error for the trap open on the calling
// thread for that connection. Plain Xlib, no Qt (X11 macros break Qt headers).
//
//   X11ErrorTrap trap(display);
//   XGetWindowProperty(display, ...);
//   if (trap.failed()) { ... }   // syncs with the server first
//
// Each of our Display connections belongs to one thread, so a trap is a thread-local affair. Connections
// that use traps are adopted by X11Errors as well, so that an error outside any trap is kept for them
// rather than ending the process.
typedef struct _XDisplay Display;

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Whether any request since the trap opened failed; waits for the server's answers first.
    bool failed();
    // The first error code seen (0: none); also syncs.
    int errorCode();

    // For the process-wide handler: records the error in the innermost trap this thread has open on
    // `display`; false when there is none.
    static bool recordForOpenTrap(Display* display, int errorCode);

private:
    Display* m_display;
    X11ErrorTrap* m_outer;
    int m_errorCode = 0;
};
