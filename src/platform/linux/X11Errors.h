#pragma once

// Errors of our own Xlib connections. Xlib's error handler is one per process and its default exits
// the process (a key grab another client holds raises BadAccess), so connections of ours are adopted
// here: their errors are recorded for the caller to take, and errors of every other connection (Qt's
// own) go on to the handler that was installed before. Thread-safe; no Qt header.
struct _XDisplay;

namespace X11Errors {

void adopt(_XDisplay* display);
void release(_XDisplay* display);
// The code of the first error since the last call (0 for none), after which it is cleared.
int take(_XDisplay* display);

}  // namespace X11Errors
