#pragma once

#include <cstddef>
#include <cstdint>

// The physical keys the recording triggers watch, found by keysym on whatever layout is loaded.
enum class GlobalKey : std::uint8_t { rightAlt, leftAlt, leftControl, rightControl, rightSuper, rightShift, escape };
inline constexpr std::size_t kGlobalKeyCount = 7;

// Whether a key that can be the recording key (any but Escape) is among the active ones, `active` being
// indexed by GlobalKey: a press of anything else makes a chord with it then.
template <typename Active>
bool holdsChordableKey(const Active& active) {
    for (std::size_t key = 0; key < kGlobalKeyCount; ++key) {
        if (active[key] && static_cast<GlobalKey>(key) != GlobalKey::escape) {
            return true;
        }
    }
    return false;
}
