#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The settings an X11 desktop's settings daemon publishes to its programs (XSETTINGS: theme, fonts,
// "Gtk/EnableAnimations"), read from the property of the window that owns the screen's
// _XSETTINGS_S<n> selection. Nothing is cached: the daemon may change them at any time.
namespace XSettings {

// The integer setting `name` in the bytes of an _XSETTINGS_SETTINGS property; nothing when it is
// absent, of another type, or the bytes are malformed.
std::optional<std::int32_t> integer(std::string_view property, std::string_view name);

// The integer setting `name` on the first screen of `display` (nullptr: $DISPLAY); nothing when no
// settings daemon runs there or it does not publish that setting.
std::optional<std::int32_t> integerOnDisplay(const char* display, std::string_view name);

}  // namespace XSettings
