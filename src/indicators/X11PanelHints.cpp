/*
 * Writes window manager properties on an X11 window through xcb and asks whether a compositing
 * manager is present. Names are first turned into atoms, each at the cost of a round trip to the
 * server. Properties that may already hold something are read, merged and written back whole,
 * while the others are simply replaced. A failed read counts as an empty property, and a failed
 * atom lookup as XCB_ATOM_NONE.
 */
#include "indicators/X11PanelHints.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace X11PanelHints {

namespace {

// xcb allocates its replies with malloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The 0 passed as only_if_exists makes the server create an atom it does not know yet.
// XCB_ATOM_NONE therefore means the request failed, not that the name is new.
xcb_atom_t intern(xcb_connection_t* connection, const std::string& name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// ICCCM's WM_HINTS: nine 32-bit fields, the first the flags; InputHint is flag 1, input the second field.
constexpr std::uint32_t kInputHint = 1U;
constexpr std::size_t kWmHintsFields = 9;

// Reads the nine fields, changes two and writes all nine back, so that hints already set on the
// window, such as its icon or group, survive.
void setNoInputHint(xcb_connection_t* connection, std::uint32_t window) {
    std::array<std::uint32_t, kWmHintsFields> hints{};
    const Reply<xcb_get_property_reply_t> existing(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kWmHintsFields),
        nullptr));
    if (existing && existing->format == 32) {
        // The value length is in bytes: 36 bytes make nine fields. A shorter property fills only
        // the first fields and the rest stay zero; the cap keeps the copy inside the array.
        const auto count =
            std::min(static_cast<std::size_t>(xcb_get_property_value_length(existing.get())) / 4, kWmHintsFields);
        std::memcpy(hints.data(), xcb_get_property_value(existing.get()), count * 4);
    }
    hints[0] |= kInputHint;
    // The zero counts only together with the flag set above; without the flag the field would be
    // taken as not given.
    hints[1] = 0;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        kWmHintsFields, hints.data());
}

// Keeps the states already present, up to the 64 read here, and appends the wanted ones. Writing
// the property directly suits a window not yet mapped; for a mapped one, EWMH expects a client
// message to the root window instead.
void addStates(xcb_connection_t* connection, std::uint32_t window, const std::vector<xcb_atom_t>& wanted) {
    const xcb_atom_t property = intern(connection, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states;
    const Reply<xcb_get_property_reply_t> existing(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (existing && existing->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(existing.get()));
        states.assign(values, values + xcb_get_property_value_length(existing.get()) / 4);
    }
    for (const xcb_atom_t state : wanted) {
        // Skips atoms that could not be interned and states already listed, so applying the hints
        // twice adds nothing the second time.
        if (state != XCB_ATOM_NONE && std::find(states.begin(), states.end(), state) == states.end()) {
            states.push_back(state);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
}

const char* typeName(WindowType type) {
    switch (type) {
    case WindowType::notification:
        return "_NET_WM_WINDOW_TYPE_NOTIFICATION";
    case WindowType::utility:
        return "_NET_WM_WINDOW_TYPE_UTILITY";
    case WindowType::dock:
        return "_NET_WM_WINDOW_TYPE_DOCK";
    }
    // Reached only by a value outside the enumerators, which is treated as a utility window.
    return "_NET_WM_WINDOW_TYPE_UTILITY";
}

}  // namespace

void apply(xcb_connection_t* connection, std::uint32_t window, WindowType type) {
    setNoInputHint(connection, window);

    const std::uint32_t userTime = 0;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, intern(connection, "_NET_WM_USER_TIME"),
                        XCB_ATOM_CARDINAL, 32, 1, &userTime);

    addStates(connection, window,
              {intern(connection, "_NET_WM_STATE_ABOVE"), intern(connection, "_NET_WM_STATE_STICKY"),
               intern(connection, "_NET_WM_STATE_SKIP_TASKBAR"), intern(connection, "_NET_WM_STATE_SKIP_PAGER")});

    // A notification names utility as its second type: window managers take the first type they know,
    // and tiling ones that know no notification (sway's XWayland, i3) would otherwise give the toast a
    // tile of its own and squeeze the user's windows aside while it shows. A utility window floats.
    std::vector<xcb_atom_t> types{intern(connection, typeName(type))};
    if (type == WindowType::notification) {
        types.push_back(intern(connection, typeName(WindowType::utility)));
    }
    // The order of the list is the order of preference; a notification writes two atoms here, the
    // other types one.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, intern(connection, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(types.size()), types.data());
    // xcb only queues requests, so without the flush the last changes could still be waiting on
    // the client side when the window is mapped.
    xcb_flush(connection);
}

bool compositingManagerRunning(xcb_connection_t* connection) {
    int screen = 0;
    int display = 0;
    char* host = nullptr;
    // The connection's default screen is the one DISPLAY names (":0.1" is screen 1).
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
        // A return of 0 means the display name could not be parsed; screen 0 is then assumed.
        screen = 0;
    }
    std::free(host);
    // The selection name carries the screen number: for ":0.1" it is _NET_WM_CM_S1.
    const xcb_atom_t selection = intern(connection, "_NET_WM_CM_S" + std::to_string(screen));
    if (selection == XCB_ATOM_NONE) {
        return false;
    }
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    // A failed request gives a null reply and counts as no compositing manager.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace X11PanelHints
