/*
 * Types text and shortcuts through a virtual keyboard whose keymap is made to fit what is to be
 * typed. typeCharacters() turns text into keysyms, and upload() sends a keymap from keymapFor()
 * that gives each its own key; then those keys are pressed and released. The compositor handles
 * requests in order, so each key is read with the keymap sent before it. The connection is made on
 * first use and kept; nothing here locks, so calls must not overlap.
 */
#include "platform/desktop/wayland/WaylandKeyTyper.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// Keys of every keymap of ours, in XKB key codes (evdev code + 8).
constexpr std::uint32_t kControlKey = 9;
constexpr std::uint32_t kShiftKey = 10;
constexpr std::uint32_t kFirstCharacterKey = 11;
constexpr std::uint32_t kEvdevOffset = 8;
// The real modifiers' masks in every XKB keymap: Shift is modifier 0, Control modifier 2.
constexpr std::uint32_t kShiftMask = 1U << 0;
constexpr std::uint32_t kControlMask = 1U << 2;

std::uint32_t nowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Cut to the protocol's 32 bits, so the value wraps after about 49.7 days.
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// A line break is the Return key, as a user types it (XKB would give the rarely bound Linefeed).
std::uint32_t keysymOf(char32_t codePoint) {
    if (codePoint == U'\n' || codePoint == U'\r') {
        return XKB_KEY_Return;
    }
    return xkb_utf32_to_keysym(codePoint);
}

std::string keysymName(std::uint32_t keysym) {
    char name[64];
    if (xkb_keysym_get_name(keysym, name, sizeof(name)) <= 0) {
        // Keeps the keymap valid and the keys after it in place; this key types nothing.
        return "NoSymbol";
    }
    return name;
}

void onTyperGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    // The pair points at connect()'s m_seat and m_manager, so whatever was bound is there for
    // disconnect() to free. Only the first seat is taken.
    auto* found = static_cast<std::pair<wl_seat**, zwp_virtual_keyboard_manager_v1**>*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && *found->first == nullptr) {
        *found->first = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        *found->second = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

void onTyperGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kTyperRegistryListener{onTyperGlobal, onTyperGlobalRemove};

}  // namespace

WaylandKeyTyper::WaylandKeyTyper(const char* display) : m_displayName(display ? display : "") {}

WaylandKeyTyper::~WaylandKeyTyper() {
    disconnect();
}

// Builds the keymap's text, with keysym i on key code 11 + i and without levels, so no character
// needs Shift. For a and b it defines K0 = 11 with [ a ] and K1 = 12 with [ b ]. Codes end at 255,
// so at most 245 keysyms fit. Control and Shift are in every keymap, for shortcuts and the warm-up
// tap.
std::string WaylandKeyTyper::keymapFor(const std::vector<std::uint32_t>& keysyms) {
    std::string keycodes = "xkb_keycodes \"quelvox\" {\n minimum = 8;\n maximum = 255;\n";
    std::string symbols = "xkb_symbols \"quelvox\" {\n";
    keycodes += " <CTRL> = " + std::to_string(kControlKey) + ";\n <SHFT> = " + std::to_string(kShiftKey) + ";\n";
    symbols += " key <CTRL> { [ Control_L ] };\n key <SHFT> { [ Shift_L ] };\n";
    symbols += " modifier_map Control { <CTRL> };\n modifier_map Shift { <SHFT> };\n";
    for (std::size_t i = 0; i < keysyms.size(); ++i) {
        const std::string name = "K" + std::to_string(i);
        keycodes += " <" + name + "> = " + std::to_string(kFirstCharacterKey + i) + ";\n";
        symbols += " key <" + name + "> { [ " + keysymName(keysyms[i]) + " ] };\n";
    }
    keycodes += "};\n";
    symbols += "};\n";
    return "xkb_keymap {\n" + keycodes + "xkb_types \"quelvox\" { include \"complete\" };\n" +
           "xkb_compatibility \"quelvox\" { include \"complete\" };\n" + symbols + "};\n";
}

bool WaylandKeyTyper::connect() {
    // Tried once only: a failure is remembered, and later calls return false without asking the
    // compositor again.
    if (m_tried) {
        return m_keyboard != nullptr;
    }
    m_tried = true;
    m_display = wl_display_connect(m_displayName.empty() ? nullptr : m_displayName.c_str());
    if (m_display == nullptr) {
        return false;
    }
    m_registry = wl_display_get_registry(m_display);
    std::pair<wl_seat**, zwp_virtual_keyboard_manager_v1**> found{&m_seat, &m_manager};
    wl_registry_add_listener(m_registry, &kTyperRegistryListener, &found);
    if (wl_display_roundtrip(m_display) < 0 || m_seat == nullptr || m_manager == nullptr) {
        disconnect();
        return false;
    }
    wl_registry_destroy(m_registry);  // the listener's data lives on this stack only
    m_registry = nullptr;
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_manager, m_seat);
    // A compositor that refuses us (unauthorized) ends the connection here.
    if (wl_display_roundtrip(m_display) < 0) {
        disconnect();
        return false;
    }
    return true;
}

// Also cleans up after a connect() that failed halfway, so each pointer may be null. Clearing them
// makes a second call, as from the destructor, harmless.
void WaylandKeyTyper::disconnect() {
    if (m_keyboard != nullptr) {
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
    }
    if (m_manager != nullptr) {
        zwp_virtual_keyboard_manager_v1_destroy(m_manager);
    }
    if (m_seat != nullptr) {
        wl_seat_destroy(m_seat);
    }
    if (m_registry != nullptr) {
        wl_registry_destroy(m_registry);
    }
    if (m_display != nullptr) {
        wl_display_flush(m_display);
        wl_display_disconnect(m_display);
    }
    m_keyboard = nullptr;
    m_manager = nullptr;
    m_seat = nullptr;
    m_registry = nullptr;
    m_display = nullptr;
}

bool WaylandKeyTyper::isAvailable() {
    return connect();
}

// Passes the keymap as an anonymous file, since the protocol takes a descriptor and a size.
// Without a complete write nothing is sent and the previous keymap stays. m_keyboard must exist.
bool WaylandKeyTyper::upload(const std::vector<std::uint32_t>& keysyms) {
    const std::string keymap = keymapFor(keysyms);
    const int fd = ::memfd_create("quelvox-keymap", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const std::size_t size = keymap.size() + 1;  // with its terminating NUL
    const bool written = ::write(fd, keymap.c_str(), size) == static_cast<ssize_t>(size);
    if (written) {
        zwp_virtual_keyboard_v1_keymap(m_keyboard, static_cast<std::uint32_t>(WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1), fd,
                                       static_cast<std::uint32_t>(size));
    }
    ::close(fd);  // the request carries a duplicate
    return written;
}

void WaylandKeyTyper::key(std::uint32_t xkbKeycode, bool pressed) {
    // The protocol wants evdev codes: key 11 goes out as 3.
    zwp_virtual_keyboard_v1_key(m_keyboard, nowMs(), xkbKeycode - kEvdevOffset,
                                static_cast<std::uint32_t>(pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                                   : WL_KEYBOARD_KEY_STATE_RELEASED));
}

void WaylandKeyTyper::modifiers(std::uint32_t depressed) {
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, depressed, 0, 0, 0);
}

bool WaylandKeyTyper::finish() {
    // Nothing may stay down, whatever happened before.
    modifiers(0);
    // The roundtrip sends what is still buffered and waits until the compositor has handled it, so
    // a connection that broke earlier shows here.
    return wl_display_roundtrip(m_display) >= 0;
}

WaylandKeyTyper::Outcome WaylandKeyTyper::typeCharacters(const std::vector<std::u32string>& characters) {
    if (!connect()) {
        return Outcome::unavailable;
    }
    std::vector<std::uint32_t> sequence;
    for (const std::u32string& character : characters) {
        for (const char32_t codePoint : character) {
            sequence.push_back(keysymOf(codePoint));
        }
    }
    std::size_t start = 0;
    // Each round takes the longest stretch one keymap can hold. If that were two keys, "abca"
    // would give a and b on 11 and 12, then a new keymap with c and a on the same codes. Empty
    // text skips the loop and counts as sent if finish() succeeds.
    while (start < sequence.size()) {
        // One keymap for the next stretch of text with at most kKeysPerKeymap different characters.
        std::vector<std::uint32_t> keysyms;
        std::vector<std::uint32_t> codes;
        std::size_t end = start;
        for (; end < sequence.size(); ++end) {
            auto known = std::find(keysyms.begin(), keysyms.end(), sequence[end]);
            if (known == keysyms.end()) {
                if (keysyms.size() == kKeysPerKeymap) {
                    break;
                }
                keysyms.push_back(sequence[end]);
                known = keysyms.end() - 1;
            }
            codes.push_back(kFirstCharacterKey + static_cast<std::uint32_t>(known - keysyms.begin()));
        }
        if (!upload(keysyms)) {
            finish();
            // Earlier stretches may have been typed already, so this outcome does not mean that
            // nothing arrived.
            return Outcome::unavailable;
        }
        if (!m_warmedUp) {
            // The first key of a keyboard new to the seat may be lost before programs take its keymap.
            key(kShiftKey, true);
            key(kShiftKey, false);
            m_warmedUp = true;
        }
        for (const std::uint32_t code : codes) {
            key(code, true);
            key(code, false);
        }
        // EAGAIN only means the socket is full; the rest stays buffered and goes out with a later
        // flush or finish().
        if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
            return Outcome::unavailable;
        }
        start = end;
    }
    return finish() ? Outcome::sent : Outcome::unavailable;
}

WaylandKeyTyper::Outcome WaylandKeyTyper::pressControlShortcut(std::uint32_t keysym, bool shift) {
    if (!connect() || !upload({keysym})) {
        return Outcome::unavailable;
    }
    // Control is the first key here, so no warm-up tap is sent, now or for later texts.
    m_warmedUp = true;
    const std::uint32_t held = kControlMask | (shift ? kShiftMask : 0U);
    key(kControlKey, true);
    if (shift) {
        key(kShiftKey, true);
    }
    // The mask must be set before the character key goes down, or the program would see a plain
    // key: 4 for Control, 5 with Shift. finish() clears it.
    modifiers(held);
    key(kFirstCharacterKey, true);
    key(kFirstCharacterKey, false);
    if (shift) {
        key(kShiftKey, false);
    }
    key(kControlKey, false);
    return finish() ? Outcome::sent : Outcome::unavailable;
}
