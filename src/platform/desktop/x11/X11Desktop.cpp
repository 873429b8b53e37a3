#include "platform/desktop/x11/X11Desktop.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace X11Desktop {

std::uint32_t watchCurrentDesktop(xcb_connection_t* connection) {
    static constexpr char kName[] = "_NET_CURRENT_DESKTOP";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(kName)), kName), nullptr);
    if (atom == nullptr) {
        return 0;
    }
    const std::uint32_t result = atom->atom;
    std::free(atom);

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) {
        return 0;
    }
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, screen->root), nullptr);
    std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (attributes != nullptr) {
        mask |= attributes->your_event_mask;
        std::free(attributes);
    }
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    return result;
}

bool isRootPropertyChange(const void* event, std::uint32_t atom) {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    if (atom == 0 || (generic->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(event);
    return notify->atom == atom && notify->state == XCB_PROPERTY_NEW_VALUE;
}

}  // namespace X11Desktop
