#pragma once

#include "platform/desktop/GlobalKey.h"

#include <QKeyCombination>
#include <QString>

#include <vector>

// Keys in the freedesktop shortcut syntax, which the GlobalShortcuts portal takes as
// a preferred trigger: modifiers "SHIFT", "CTRL", "ALT", "LOGO", then the key's XKB keysym name, joined
// by "+" ("CTRL+ALT+slash"). A lone modifier is its own keysym ("Control_R").
namespace ShortcutTrigger {

// Keys held together, the last one named by its keysym and the others as modifiers; empty for none.
QString forKeys(const std::vector<GlobalKey>& keys);
// A recorded combination; empty when its key has no keysym.
QString forCombination(QKeyCombination combination);

}  // namespace ShortcutTrigger
