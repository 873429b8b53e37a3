/*
 * Reads and changes the taskbar and pager atoms in a window's _NET_WM_STATE over the caller's xcb
 * connection. The helpers wait for the server's reply and turn a failed one into a neutral value:
 * no atom, an empty list, not mapped. setSkipTaskbar picks its route from whether the window is
 * mapped and a manager is alive. By the message route the manager applies the change in its own
 * time, so skipsTaskbar may still see the old state just afterwards.
 */
#include "platform/desktop/x11/X11WindowState.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace X11WindowState {

namespace {

// xcb allocates replies and errors with malloc and leaves them to the caller, so they must go
// through free, not delete.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The 0 asks the server to create the name if it does not exist yet, so XCB_ATOM_NONE here means
// that the request failed. Each call costs a round trip.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Reads up to 1024 atoms. A window without the property answers with type None, which the type
// test turns into an empty list.
std::vector<xcb_atom_t> atomList(xcb_connection_t* connection, std::uint32_t window, xcb_atom_t property) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so 12 bytes are 3 atoms.
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_atom_t);
    return {values, values + count};
}

bool isMapped(xcb_connection_t* connection, std::uint32_t window) {
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    // Anything but unmapped counts, including a window that is mapped inside an unmapped parent
    // and so cannot be seen.
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

}  // namespace

bool windowManagerRuns(xcb_connection_t* connection, std::uint32_t root) {
    const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // The length test makes sure that a whole 4-byte window id is there before it is read below.
    if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4) {
        return false;
    }
    const xcb_window_t supporting = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // A manager that died leaves the property naming a window that no longer exists.
    const Reply<xcb_get_window_attributes_reply_t> alive(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, supporting), nullptr));
    return static_cast<bool>(alive);
}

bool setSkipTaskbar(xcb_connection_t* connection, std::uint32_t root, std::uint32_t window, bool skip) {
    if (connection == nullptr || window == 0) {
        return false;
    }
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atom(connection, "_NET_WM_STATE_SKIP_PAGER");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE || skipPager == XCB_ATOM_NONE) {
        return false;
    }

    xcb_void_cookie_t cookie;
    if (isMapped(connection, window) && windowManagerRuns(connection, root)) {
        // The manager owns the state of a mapped window: ask it.
        constexpr std::uint32_t kRemove = 0;
        constexpr std::uint32_t kAdd = 1;
        constexpr std::uint32_t kSourceApplication = 1;
        // Zeroed first, so the fields not set below, such as the fifth data word, do not go out
        // with stray values.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        // Names the window to change; the event itself is sent to the root, where the manager
        // listens. One message can carry two states, so both change together.
        message.window = window;
        message.type = state;
        message.data.data32[0] = skip ? kAdd : kRemove;
        message.data.data32[1] = skipTaskbar;
        message.data.data32[2] = skipPager;
        message.data.data32[3] = kSourceApplication;
        // The masks deliver the event to clients that selected substructure events on the root, as
        // a window manager does. The checked form reports only whether the server took the
        // request, not whether the manager acted on it.
        cookie = xcb_send_event_checked(connection, 0, root,
                                        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                        reinterpret_cast<const char*>(&message));
    } else {
        // Keep every other state the window has (Qt's own among them) and change only ours.
        std::vector<xcb_atom_t> atoms = atomList(connection, window, state);
        // Both atoms are removed even when they are about to be added, which prevents duplicates:
        // a list of ABOVE and SKIP_TASKBAR becomes ABOVE, SKIP_TASKBAR, SKIP_PAGER with `skip`,
        // and just ABOVE without it.
        std::erase_if(atoms, [&](xcb_atom_t each) { return each == skipTaskbar || each == skipPager; });
        if (skip) {
            atoms.push_back(skipTaskbar);
            atoms.push_back(skipPager);
        }
        cookie = xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                                             static_cast<std::uint32_t>(atoms.size()), atoms.data());
    }
    // Waits until the server has handled the request; a null result means that it raised no error.
    const Reply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    xcb_flush(connection);
    return !error;
}

bool skipsTaskbar(xcb_connection_t* connection, std::uint32_t window) {
    // The list is fetched once and both names are looked up in that copy, so the answer describes
    // a single moment. A window without the property gives false.
    const std::vector<xcb_atom_t> atoms = atomList(connection, window, atom(connection, "_NET_WM_STATE"));
    const auto has = [&](const char* name) {
        return std::find(atoms.begin(), atoms.end(), atom(connection, name)) != atoms.end();
    };
    return has("_NET_WM_STATE_SKIP_TASKBAR") && has("_NET_WM_STATE_SKIP_PAGER");
}

}  // namespace X11WindowState
