#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

// Keys into whatever has the keyboard focus of a wlroots compositor (sway, Hyprland, river, labwc), as a
// virtual keyboard of the seat (zwp_virtual_keyboard_v1). No keyboard layout is assumed: each text gets
// a keymap of its own that holds exactly its characters, one key each, so that any character types,
// whatever the user's layout. The compositor gives the focused program that keymap with the keys, and
// the user's own keyboard brings back its keymap with its next key. Blocking; one thread at a time.
class WaylandKeyTyper {
public:
    enum class Outcome { sent, unavailable };

    // `display` null: $WAYLAND_DISPLAY. Nothing connects before the first use.
    explicit WaylandKeyTyper(const char* display = nullptr);
    ~WaylandKeyTyper();
    WaylandKeyTyper(const WaylandKeyTyper&) = delete;
    WaylandKeyTyper& operator=(const WaylandKeyTyper&) = delete;

    // Whether the compositor offers virtual keyboards (connecting on first use).
    bool isAvailable();
    // Each element is one character as the user sees it (one or more code points).
    Outcome typeCharacters(const std::vector<std::u32string>& characters);
    // Ctrl (+Shift) + the key of `keysym`.
    Outcome pressControlShortcut(std::uint32_t keysym, bool shift);

    // The keymap text for `keysyms` (each on its own key), with Control and Shift keys: for tests.
    static std::string keymapFor(const std::vector<std::uint32_t>& keysyms);
    // The most keysyms one keymap holds; longer texts go in several keymaps one after the other.
    static constexpr std::size_t kKeysPerKeymap = 200;

private:
    bool connect();
    void disconnect();
    bool upload(const std::vector<std::uint32_t>& keysyms);
    void key(std::uint32_t xkbKeycode, bool pressed);
    void modifiers(std::uint32_t depressed);
    bool finish();

    std::string m_displayName;
    bool m_tried = false;
    bool m_warmedUp = false;
    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1* m_manager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
};
