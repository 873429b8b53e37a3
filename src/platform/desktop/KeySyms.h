#pragma once

#include "platform/desktop/GlobalKey.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

// Keys by their XKB keysyms, which X11, Wayland keymaps and desktop shortcut texts all share.
namespace KeySyms {

// Keysyms for characters outside Latin-1 are the code point in this plane.
inline constexpr std::uint32_t kUnicodeBase = 0x01000000;

// The keysym of a Qt key: letters as their lower case (the key's first level), other characters by
// code point, named keys from a table. Nothing for modifiers alone and unknown keys.
std::optional<std::uint32_t> fromQtKey(Qt::Key key);
// The keysym a code point types: Latin-1 code points are their own keysym, the rest kUnicodeBase + it.
std::uint32_t fromCodePoint(char32_t codePoint);
// The keysym of one of the watched keys ("Control_R" for rightControl).
std::uint32_t fromGlobalKey(GlobalKey key);
// XKB's name of a keysym ("slash", "Control_R", "U1F600").
QString name(std::uint32_t keysym);

}  // namespace KeySyms
