#pragma once

// Xlib reports a failed request (a window that vanished, a selection owner gone) through one handler for
// the whole process, and its default handler ends the process. Every X11 layer of ours runs its requests
// inside a trap instead: the process-wide handler records the error for the trap open on the calling
// thread, and ignores errors nobody trapped. Plain Xlib, no Qt (X11 macros break Qt headers).
//
//   X11ErrorTrap trap(display);
//   XGetWindowProperty(display, ...);
//   if (trap.failed()) { ... }   // syncs with the server first
//
// Each of our Display connections belongs to one thread, so a trap is a thread-local affair.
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

    // Installs the process-wide handler once; every trap does this, callers need not.
    static void installHandler();

private:
    friend int x11TrapHandler(Display*, void*);
    Display* m_display;
    X11ErrorTrap* m_outer;
    int m_errorCode = 0;
};
