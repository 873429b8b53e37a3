#pragma once

#include "platform/desktop/x11/GlobalKeyMonitor.h"

#include <QKeyCombination>

#include <cstdint>
#include <optional>

// Qt's keys in X11's terms, for grabbing recorded shortcuts.
namespace X11KeySymbols {

// The keysym of a Qt key: letters as their lower case (the key's first level), other characters by
// code point, named keys from a table. Nothing for keys X11 cannot grab (modifiers alone, unknown).
std::optional<std::uint32_t> keySym(Qt::Key key);

// The keysym and modifiers of a recorded combination; the keypad modifier is not compared.
std::optional<GlobalKeyMonitor::Combination> combination(QKeyCombination combination);

}  // namespace X11KeySymbols
