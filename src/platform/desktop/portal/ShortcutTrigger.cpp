/*
 * Builds the trigger text for a shortcut, either from a list of held global keys or from a
 * recorded Qt key combination. Both put modifier names first and end with the keysym name that
 * KeySyms supplies.
 */
#include "platform/desktop/portal/ShortcutTrigger.h"

#include "platform/desktop/KeySyms.h"

#include <QStringList>

namespace {

// The syntax has no sides for modifiers, so left and right give the same name.
QString modifierOf(GlobalKey key) {
    switch (key) {
    case GlobalKey::rightAlt:
    case GlobalKey::leftAlt:
        return QStringLiteral("ALT");
    case GlobalKey::leftControl:
    case GlobalKey::rightControl:
        return QStringLiteral("CTRL");
    case GlobalKey::rightSuper:
        return QStringLiteral("LOGO");
    case GlobalKey::rightShift:
        return QStringLiteral("SHIFT");
    case GlobalKey::escape:
        break;
    }
    return {};
}

}  // namespace

namespace ShortcutTrigger {

QString forKeys(const std::vector<GlobalKey>& keys) {
    if (keys.empty()) {
        return {};
    }
    QStringList parts;
    // Stops before the last key, which keeps its side through its keysym: left Control with right
    // Alt gives "CTRL+" and the right Alt's keysym name.
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        parts << modifierOf(keys[i]);
    }
    parts << KeySyms::name(KeySyms::fromGlobalKey(keys.back()));
    return parts.join(QLatin1Char('+'));
}

QString forCombination(QKeyCombination combination) {
    const auto sym = KeySyms::fromQtKey(combination.key());
    if (!sym) {
        return {};
    }
    QStringList parts;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    // The order is fixed, whatever was pressed first: Ctrl+Shift+slash becomes "SHIFT+CTRL+slash".
    if (modifiers & Qt::ShiftModifier) {
        parts << QStringLiteral("SHIFT");
    }
    if (modifiers & Qt::ControlModifier) {
        parts << QStringLiteral("CTRL");
    }
    if (modifiers & Qt::AltModifier) {
        parts << QStringLiteral("ALT");
    }
    if (modifiers & Qt::MetaModifier) {
        parts << QStringLiteral("LOGO");
    }
    parts << KeySyms::name(*sym);
    return parts.join(QLatin1Char('+'));
}

}  // namespace ShortcutTrigger
