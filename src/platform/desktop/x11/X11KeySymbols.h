#pragma once

#include "platform/desktop/x11/GlobalKeyMonitor.h"

#include <QKeyCombination>

#include <cstdint>
#include <optional>

// Qt's keys in X11's terms, for grabbing recorded shortcuts.
namespace X11KeySymbols {

// The keysym and modifiers of a recorded combination; the keypad modifier is not compared.
std::optional<GlobalKeyMonitor::Combination> combination(QKeyCombination combination);

}  // namespace X11KeySymbols
