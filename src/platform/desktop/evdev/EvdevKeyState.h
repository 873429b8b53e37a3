#pragma once

#include "platform/desktop/GlobalKey.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>

// The watched keys of every keyboard device together, from their kernel key codes: the recording keys
// and Escape reported as GlobalInput reports them (a modifier stays active while any key of its kind is
// held, on any keyboard), and recorded shortcuts matched by their key and exact modifiers. Of other keys
// and buttons only a press while a recording key is held is reported, as a chord, without its code:
// nothing of what the user types is kept. Plain logic, no I/O; one thread.
class EvdevKeyState {
public:
    struct Callbacks {
        std::function<void(GlobalKey key, bool active, double time)> keyChanged;
        std::function<void(int grabId, bool pressed, double time)> grabbedKeyChanged;
        std::function<void(double time)> otherPressed;
    };
    // The modifiers of a shortcut, as bits.
    enum Modifier : unsigned { shift = 1U << 0, control = 1U << 1, alt = 1U << 2, super = 1U << 3 };
    struct Shortcut {
        std::uint16_t code = 0;  // the kernel's key code of its key
        unsigned modifiers = 0;
    };

    explicit EvdevKeyState(Callbacks callbacks);

    // One key event of `device`: value 1 press, 0 release, 2 auto-repeat.
    void feed(int device, std::uint16_t code, std::int32_t value, double time);
    // The device is gone or lost events: whatever it held counts as released at `time`.
    void releaseDevice(int device, double time);

    void setShortcut(int grabId, Shortcut shortcut);
    void removeShortcut(int grabId);

    // Whether any key of the four modifier kinds is held on any device (for typing that must wait).
    bool isModifierHeld() const;
    // Whether a key that can be the recording key is active: a press of anything else is a chord then.
    bool isChordable() const;
    // A button of a pointing device went down (value 1) at `time`.
    void feedButton(double time);

private:
    bool isWatched(std::uint16_t code) const;
    void reportOtherPress(std::uint16_t code, double time);
    bool isHeldAnywhere(std::uint16_t code) const;
    unsigned heldModifiers() const;
    void press(int device, std::uint16_t code, double time);
    void release(int device, std::uint16_t code, double time);

    Callbacks m_callbacks;
    std::set<std::pair<int, std::uint16_t>> m_held;
    bool m_active[kGlobalKeyCount] = {};
    std::map<int, Shortcut> m_shortcuts;
    // Shortcuts matched on a press whose key has not come up yet: grab id → (device, code).
    std::map<int, std::pair<int, std::uint16_t>> m_pressedShortcuts;
};
