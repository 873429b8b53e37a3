#include "platform/desktop/InputRoute.h"

InputRoute InputRoute::none() {
    return {Kind::none, QStringLiteral("none"), {}, {}};
}

InputRoute InputRoute::x11() {
    return {Kind::x11, QStringLiteral("X11"), {}, {}};
}

InputRoute InputRoute::desktopShortcut(const QString& desktop) {
    return {Kind::desktopShortcut,
            desktop.isEmpty() ? QStringLiteral("desktop shortcut") : QStringLiteral("desktop shortcut (%1)").arg(desktop),
            {},
            {}};
}

InputRoute InputRoute::command() {
    return {Kind::command, QStringLiteral("Quelvox command — bind a key in your desktop"), {}, {}};
}

InputRoute InputRoute::keyboardDevices() {
    return {Kind::keyboardDevices, QStringLiteral("keyboard devices"), {}, {}};
}
