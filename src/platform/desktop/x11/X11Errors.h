#pragma once

// Errors of our own Xlib connections. Xlib's error handler is one per process and its default exits
// the process (a key grab another client holds raises BadAccess), so connections of ours are adopted
// here: their errors are recorded for the caller to take, and errors of every other connection (Qt's
// own) go on to the handler that was installed before. An X11ErrorTrap open on the calling thread for
// the connection gets the error first. This is the only handler of ours the process installs: two
// would replace each other, and the grabs' BadAccess would go unseen. Thread-safe; no Qt header.
struct _XDisplay;

namespace X11Errors {

// Installs the handler once; adopt() does it too.
void install();
void adopt(_XDisplay* display);
void release(_XDisplay* display);
// The code of the first error since the last call (0 for none), after which it is cleared.
int take(_XDisplay* display);

}  // namespace X11Errors
