/*
 * Pairs each kind of route with the fixed words shown to the user; none() leaves them empty.
 * Equality compares both members, so two routes from the same function are equal and a change of
 * route can be detected.
 */
#include "platform/desktop/TypingRoute.h"

TypingRoute TypingRoute::none() {
    return {Kind::none, {}};
}

TypingRoute TypingRoute::keys() {
    return {Kind::keys, QStringLiteral("keys (X11)")};
}

TypingRoute TypingRoute::virtualKeyboard() {
    return {Kind::virtualKeyboard, QStringLiteral("keys (virtual keyboard)")};
}

TypingRoute TypingRoute::remoteDesktop() {
    return {Kind::remoteDesktop, QStringLiteral("keys (the desktop’s remote control, with your permission)")};
}

TypingRoute TypingRoute::x11Programs() {
    return {Kind::x11Programs, QStringLiteral("keys into X11 programs; elsewhere paste with Ctrl+V")};
}

TypingRoute TypingRoute::clipboardOnly() {
    return {Kind::clipboardOnly, QStringLiteral("clipboard only — paste with Ctrl+V")};
}
