#include "platform/Pasteboard.h"

#include "platform/linux/X11Pasteboard.h"

Pasteboard& Pasteboard::shared() {
    static X11Pasteboard* pasteboard = new X11Pasteboard();  // lives until the process exits
    return *pasteboard;
}
