#pragma once

#include <cstdint>
#include <optional>
#include <set>

// The keyboard layouts of a Wayland desktop as its compositor hands them to every program (the keymap
// of the seat's keyboard), for a sender of keysyms that the compositor looks up in that keymap.
namespace WaylandKeymap {

// The keysyms that some key types on every layout of the keymap, at any level (so "A" as well as "a"):
// whichever layout the user has switched to, these type. Nothing when there is no compositor, no
// keyboard on the seat or no keymap in the XKB format. `display` null: $WAYLAND_DISPLAY.
std::optional<std::set<std::uint32_t>> keysymsOnEveryLayout(const char* display = nullptr);

}  // namespace WaylandKeymap
