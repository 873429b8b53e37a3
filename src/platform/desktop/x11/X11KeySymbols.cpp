#include "platform/desktop/x11/X11KeySymbols.h"

#include "platform/desktop/KeySyms.h"

namespace X11KeySymbols {

std::optional<GlobalKeyMonitor::Combination> combination(QKeyCombination combination) {
    const auto sym = KeySyms::fromQtKey(combination.key());
    if (!sym) {
        return std::nullopt;
    }
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    unsigned mask = 0;
    if (modifiers & Qt::ShiftModifier) {
        mask |= GrabModifier::shift;
    }
    if (modifiers & Qt::ControlModifier) {
        mask |= GrabModifier::control;
    }
    if (modifiers & Qt::AltModifier) {
        mask |= GrabModifier::alt;
    }
    if (modifiers & Qt::MetaModifier) {
        mask |= GrabModifier::super;
    }
    return GlobalKeyMonitor::Combination{*sym, mask};
}

}  // namespace X11KeySymbols
