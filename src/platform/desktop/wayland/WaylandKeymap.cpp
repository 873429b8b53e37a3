/*
 * Finds the keysyms that can be typed whichever layout is active, by asking the compositor for the
 * seat's keymap over a short-lived connection of its own. Each round trip waits for the events
 * that the next step relies on: the registry's seat, then the seat's capabilities, then the
 * keyboard's keymap text. The listeners put these into one Connection, which closes everything
 * when the function returns. xkbcommon then compiles the text, and the keysym sets of its layouts
 * are intersected.
 */
#include "platform/desktop/wayland/WaylandKeymap.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Filled in by the listeners, which get its address as their data pointer, so it has to stay in
// place while events are dispatched. The destructor goes from the keyboard back to the display,
// because the proxies must go before the connection they live on, and it skips what an early
// return left null.
struct Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    bool hasKeyboard = false;
    std::string keymap;

    ~Connection() {
        if (keyboard != nullptr) {
            wl_keyboard_destroy(keyboard);
        }
        if (seat != nullptr) {
            wl_seat_destroy(seat);
        }
        if (registry != nullptr) {
            wl_registry_destroy(registry);
        }
        if (display != nullptr) {
            wl_display_disconnect(display);
        }
    }
};

// Binds the first seat announced and ignores further ones. Version 1 is enough for the
// capabilities and the keyboard, and it keeps events of later versions away.
void onKeymapGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* connection = static_cast<Connection*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && connection->seat == nullptr) {
        connection->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}

void onKeymapGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kKeymapRegistryListener{onKeymapGlobal, onKeymapGlobalRemove};

void onCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    static_cast<Connection*>(data)->hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
}

// The null entry is the seat's name event, which came with version 2 and so does not reach a seat
// bound at version 1.
const wl_seat_listener kSeatListener{onCapabilities, nullptr};

// The descriptor belongs to the receiver, so it is closed on every path, also when the format is
// another one or the mapping fails. The keymap then stays empty, which keysymsOnEveryLayout()
// takes as no keymap.
void onKeymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    auto* connection = static_cast<Connection*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            // The text ends with a NUL within `size`.
            connection->keymap.assign(static_cast<const char*>(mapped), ::strnlen(static_cast<const char*>(mapped), size));
            ::munmap(mapped, size);
        }
    }
    ::close(fd);
}

void onEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void onLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void onKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void onModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}

// The keyboard inherits version 1 from its seat, so repeat_info, an event of version 4, does not
// arrive and its entry can be null. The others need a handler even if it does nothing, because
// libwayland aborts on an event whose handler is null.
const wl_keyboard_listener kKeyboardListener{onKeymap, onEnter, onLeave, onKey, onModifiers, nullptr};

// For a key that has fewer layouts than the keymap, xkbcommon brings `layout` back into the key's
// range, so a key defined once, as Return often is, counts for every layout.
std::set<std::uint32_t> keysymsOf(xkb_keymap* keymap, xkb_layout_index_t layout) {
    std::set<std::uint32_t> keysyms;
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, layout);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap, code, layout, level, &syms);
            // A level may hold several keysyms or none; with a count of 0 the range is empty and
            // nothing is inserted.
            keysyms.insert(syms, syms + std::max(count, 0));
        }
    }
    return keysyms;
}

}  // namespace

namespace WaylandKeymap {

std::optional<std::set<std::uint32_t>> keysymsOnEveryLayout(const char* display) {
    Connection connection;
    connection.display = wl_display_connect(display);
    if (connection.display == nullptr) {
        return std::nullopt;
    }
    connection.registry = wl_display_get_registry(connection.display);
    wl_registry_add_listener(connection.registry, &kKeymapRegistryListener, &connection);
    if (wl_display_roundtrip(connection.display) < 0 || connection.seat == nullptr) {
        return std::nullopt;
    }
    wl_seat_add_listener(connection.seat, &kSeatListener, &connection);
    // The capabilities have to be known before the keyboard is requested: asking a seat that never
    // had one is a protocol error, which ends the connection.
    if (wl_display_roundtrip(connection.display) < 0 || !connection.hasKeyboard) {
        return std::nullopt;
    }
    connection.keyboard = wl_seat_get_keyboard(connection.seat);
    wl_keyboard_add_listener(connection.keyboard, &kKeyboardListener, &connection);
    if (wl_display_roundtrip(connection.display) < 0 || connection.keymap.empty()) {
        return std::nullopt;
    }

    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                            &xkb_context_unref);
    if (!context) {
        return std::nullopt;
    }
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_string(context.get(), connection.keymap.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS),
        &xkb_keymap_unref);
    if (!keymap || xkb_keymap_num_layouts(keymap.get()) == 0) {
        return std::nullopt;
    }
    // Starts with layout 0 and keeps only what each further layout has too: {a, b, q} and {a, q,
    // z} leave {a, q}. std::set is sorted, as set_intersection needs its inputs to be.
    std::set<std::uint32_t> common = keysymsOf(keymap.get(), 0);
    for (xkb_layout_index_t layout = 1; layout < xkb_keymap_num_layouts(keymap.get()); ++layout) {
        const std::set<std::uint32_t> more = keysymsOf(keymap.get(), layout);
        std::set<std::uint32_t> both;
        std::set_intersection(common.begin(), common.end(), more.begin(), more.end(),
                              std::inserter(both, both.begin()));
        common = std::move(both);
    }
    return common;
}

}  // namespace WaylandKeymap
