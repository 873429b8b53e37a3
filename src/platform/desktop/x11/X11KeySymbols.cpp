#include "platform/desktop/x11/X11KeySymbols.h"

#include <QChar>

#include <X11/keysym.h>

#include <utility>

namespace {

// Keysyms for characters outside Latin-1 are the code point in this plane.
constexpr std::uint32_t kUnicodeKeySymBase = 0x01000000;

constexpr std::pair<Qt::Key, std::uint32_t> kNamedKeys[] = {
    {Qt::Key_Escape, XK_Escape},
    {Qt::Key_Tab, XK_Tab},
    {Qt::Key_Backtab, XK_ISO_Left_Tab},
    {Qt::Key_Backspace, XK_BackSpace},
    {Qt::Key_Return, XK_Return},
    {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Insert, XK_Insert},
    {Qt::Key_Delete, XK_Delete},
    {Qt::Key_Pause, XK_Pause},
    {Qt::Key_Print, XK_Print},
    {Qt::Key_SysReq, XK_Sys_Req},
    {Qt::Key_Clear, XK_Clear},
    {Qt::Key_Home, XK_Home},
    {Qt::Key_End, XK_End},
    {Qt::Key_Left, XK_Left},
    {Qt::Key_Up, XK_Up},
    {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},
    {Qt::Key_PageUp, XK_Prior},
    {Qt::Key_PageDown, XK_Next},
    {Qt::Key_CapsLock, XK_Caps_Lock},
    {Qt::Key_NumLock, XK_Num_Lock},
    {Qt::Key_ScrollLock, XK_Scroll_Lock},
    {Qt::Key_Menu, XK_Menu},
    {Qt::Key_Help, XK_Help},
    {Qt::Key_Space, XK_space},
};

}  // namespace

namespace X11KeySymbols {

std::optional<std::uint32_t> keySym(Qt::Key key) {
    for (const auto& [qtKey, sym] : kNamedKeys) {
        if (qtKey == key) {
            return sym;
        }
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        return static_cast<std::uint32_t>(XK_F1 + (key - Qt::Key_F1));
    }
    // Character keys: Qt names them by the upper-case code point.
    const auto code = static_cast<std::uint32_t>(key);
    if (code < 0x20 || code >= 0x01000000 || (code >= 0x7F && code < 0xA0) || QChar::isSurrogate(code)) {
        return std::nullopt;
    }
    const auto lower = static_cast<std::uint32_t>(QChar::toLower(static_cast<char32_t>(code)));
    return lower <= 0xFF ? lower : kUnicodeKeySymBase + lower;
}

std::optional<GlobalKeyMonitor::Combination> combination(QKeyCombination combination) {
    const auto sym = keySym(combination.key());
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
