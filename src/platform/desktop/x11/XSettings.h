#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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

// The text setting `name` ("Net/ThemeName") in the bytes of an _XSETTINGS_SETTINGS property; nothing when it
// is absent, of another type, or the bytes are malformed.
std::optional<std::string> string(std::string_view property, std::string_view name);

// Follows the settings daemon of a display's first screen on a connection of its own: the daemon's
// settings as they change, a daemon that starts, restarts or quits. For an event loop that watches
// fileDescriptor() and calls settingsChanged() when it is readable. Not thread-safe.
class Watch {
public:
    // Nothing when the display cannot be opened (nullptr: $DISPLAY).
    static std::unique_ptr<Watch> open(const char* display);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    int fileDescriptor() const;
    // The settings property of whichever daemon owns the screen's selection now; nothing when none does.
    std::optional<std::string> property();
    // Takes what the server has sent so far, without waiting: true when the settings may have changed
    // since (a new value, a new daemon, the daemon gone).
    bool settingsChanged();

private:
    struct State;
    explicit Watch(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace XSettings
