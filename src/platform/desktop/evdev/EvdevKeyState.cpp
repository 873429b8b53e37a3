#include "platform/desktop/evdev/EvdevKeyState.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct KeyKind {
    std::array<std::uint16_t, 2> codes;  // the kind's keys; 0 where there is no second
    unsigned modifier;                   // EvdevKeyState::Modifier, 0 for no modifier
};

constexpr KeyKind kShiftKind{{KEY_LEFTSHIFT, KEY_RIGHTSHIFT}, EvdevKeyState::shift};
constexpr KeyKind kControlKind{{KEY_LEFTCTRL, KEY_RIGHTCTRL}, EvdevKeyState::control};
constexpr KeyKind kAltKind{{KEY_LEFTALT, KEY_RIGHTALT}, EvdevKeyState::alt};
constexpr KeyKind kSuperKind{{KEY_LEFTMETA, KEY_RIGHTMETA}, EvdevKeyState::super};
constexpr KeyKind kEscapeKind{{KEY_ESC, 0}, 0};
constexpr std::array<KeyKind, 4> kModifierKinds{kShiftKind, kControlKind, kAltKind, kSuperKind};

struct WatchedKey {
    std::uint16_t code;
    KeyKind kind;
};

// In the order of GlobalKey.
constexpr std::array<WatchedKey, kGlobalKeyCount> kWatchedKeys{{
    {KEY_RIGHTALT, kAltKind},
    {KEY_LEFTALT, kAltKind},
    {KEY_LEFTCTRL, kControlKind},
    {KEY_RIGHTCTRL, kControlKind},
    {KEY_RIGHTMETA, kSuperKind},
    {KEY_RIGHTSHIFT, kShiftKind},
    {KEY_ESC, kEscapeKind},
}};

bool isOfKind(std::uint16_t code, const KeyKind& kind) {
    return code != 0 && std::find(kind.codes.begin(), kind.codes.end(), code) != kind.codes.end();
}

}  // namespace

EvdevKeyState::EvdevKeyState(Callbacks callbacks) : m_callbacks(std::move(callbacks)) {}

bool EvdevKeyState::isWatched(std::uint16_t code) const {
    if (isOfKind(code, kEscapeKind) || std::any_of(kModifierKinds.begin(), kModifierKinds.end(),
                                                   [&](const KeyKind& kind) { return isOfKind(code, kind); })) {
        return true;
    }
    return std::any_of(m_shortcuts.begin(), m_shortcuts.end(),
                       [&](const auto& each) { return each.second.code == code; });
}

bool EvdevKeyState::isHeldAnywhere(std::uint16_t code) const {
    return std::any_of(m_held.begin(), m_held.end(), [&](const auto& key) { return key.second == code; });
}

unsigned EvdevKeyState::heldModifiers() const {
    unsigned modifiers = 0;
    for (const KeyKind& kind : kModifierKinds) {
        for (const std::uint16_t code : kind.codes) {
            if (isHeldAnywhere(code)) {
                modifiers |= kind.modifier;
            }
        }
    }
    return modifiers;
}

bool EvdevKeyState::isModifierHeld() const {
    return heldModifiers() != 0;
}

bool EvdevKeyState::isChordable() const {
    return holdsChordableKey(m_active);
}

void EvdevKeyState::reportOtherPress(std::uint16_t code, double time) {
    const bool global = std::any_of(kWatchedKeys.begin(), kWatchedKeys.end(),
                                    [code](const WatchedKey& key) { return key.code == code; });
    if (!global && isChordable() && m_callbacks.otherPressed) {
        m_callbacks.otherPressed(time);
    }
}

void EvdevKeyState::feedButton(double time) {
    if (isChordable() && m_callbacks.otherPressed) {
        m_callbacks.otherPressed(time);
    }
}

void EvdevKeyState::feed(int device, std::uint16_t code, std::int32_t value, double time) {
    if (!isWatched(code)) {
        // The kernel sends one press a key (repeats come as 2): no need to track it to report it once.
        if (value == 1) {
            reportOtherPress(code, time);
        }
        return;
    }
    if (value == 1) {
        press(device, code, time);
    } else if (value == 0) {
        release(device, code, time);
    }
    // Auto-repeats of a held key report nothing.
}

void EvdevKeyState::press(int device, std::uint16_t code, double time) {
    if (!m_held.insert({device, code}).second) {
        return;
    }
    reportOtherPress(code, time);
    for (std::size_t key = 0; key < kGlobalKeyCount; ++key) {
        if (kWatchedKeys[key].code == code && !m_active[key]) {
            m_active[key] = true;
            if (m_callbacks.keyChanged) {
                m_callbacks.keyChanged(static_cast<GlobalKey>(key), true, time);
            }
        }
    }
    // The modifiers held besides this key decide which shortcut it is.
    const unsigned modifiers = heldModifiers();
    for (const auto& [grabId, shortcut] : m_shortcuts) {
        if (shortcut.code == code && shortcut.modifiers == modifiers && m_pressedShortcuts.count(grabId) == 0) {
            m_pressedShortcuts[grabId] = {device, code};
            if (m_callbacks.grabbedKeyChanged) {
                m_callbacks.grabbedKeyChanged(grabId, true, time);
            }
        }
    }
}

void EvdevKeyState::release(int device, std::uint16_t code, double time) {
    if (m_held.erase({device, code}) == 0) {
        return;
    }
    for (std::size_t key = 0; key < kGlobalKeyCount; ++key) {
        const KeyKind& kind = kWatchedKeys[key].kind;
        if (!m_active[key] || !isOfKind(code, kind)) {
            continue;
        }
        const bool stillHeld = std::any_of(kind.codes.begin(), kind.codes.end(), [&](std::uint16_t each) {
            return isOfKind(each, kind) && isHeldAnywhere(each);
        });
        if (!stillHeld) {
            m_active[key] = false;
            if (m_callbacks.keyChanged) {
                m_callbacks.keyChanged(static_cast<GlobalKey>(key), false, time);
            }
        }
    }
    // A shortcut comes up with its key, whatever the modifiers did meanwhile.
    std::vector<int> released;
    for (const auto& [grabId, pressed] : m_pressedShortcuts) {
        if (pressed == std::make_pair(device, code)) {
            released.push_back(grabId);
        }
    }
    for (const int grabId : released) {
        m_pressedShortcuts.erase(grabId);
        if (m_callbacks.grabbedKeyChanged) {
            m_callbacks.grabbedKeyChanged(grabId, false, time);
        }
    }
}

void EvdevKeyState::releaseDevice(int device, double time) {
    std::vector<std::uint16_t> codes;
    for (const auto& [heldDevice, code] : m_held) {
        if (heldDevice == device) {
            codes.push_back(code);
        }
    }
    for (const std::uint16_t code : codes) {
        release(device, code, time);
    }
}

void EvdevKeyState::setShortcut(int grabId, Shortcut shortcut) {
    m_shortcuts[grabId] = shortcut;
}

void EvdevKeyState::removeShortcut(int grabId) {
    m_shortcuts.erase(grabId);
    m_pressedShortcuts.erase(grabId);
}
