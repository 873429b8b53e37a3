/*
 * Looks the clipboard up in the desktop backends once; later calls return the same object.
 */
#include "platform/desktop/Pasteboard.h"

#include "platform/desktop/DesktopBackends.h"

Pasteboard& Pasteboard::shared() {
    static Pasteboard* pasteboard = DesktopBackends::require(&DesktopBackends::pasteboard, "the clipboard")();
    return *pasteboard;
}
