#pragma once

#include <cstddef>
#include <cstdint>

// The physical keys the recording triggers watch, found by keysym on whatever layout is loaded.
enum class GlobalKey : std::uint8_t { rightAlt, leftAlt, leftControl, rightControl, rightSuper, rightShift, escape };
inline constexpr std::size_t kGlobalKeyCount = 7;
