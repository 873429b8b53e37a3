#include "platform/desktop/KeySyms.h"

#include <QChar>

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <utility>

namespace {

constexpr std::pair<Qt::Key, std::uint32_t> kNamedKeys[] = {
    {Qt::Key_Escape, XKB_KEY_Escape},
    {Qt::Key_Tab, XKB_KEY_Tab},
    {Qt::Key_Backtab, XKB_KEY_ISO_Left_Tab},
    {Qt::Key_Backspace, XKB_KEY_BackSpace},
    {Qt::Key_Return, XKB_KEY_Return},
    {Qt::Key_Enter, XKB_KEY_KP_Enter},
    {Qt::Key_Insert, XKB_KEY_Insert},
    {Qt::Key_Delete, XKB_KEY_Delete},
    {Qt::Key_Pause, XKB_KEY_Pause},
    {Qt::Key_Print, XKB_KEY_Print},
    {Qt::Key_SysReq, XKB_KEY_Sys_Req},
    {Qt::Key_Clear, XKB_KEY_Clear},
    {Qt::Key_Home, XKB_KEY_Home},
    {Qt::Key_End, XKB_KEY_End},
    {Qt::Key_Left, XKB_KEY_Left},
    {Qt::Key_Up, XKB_KEY_Up},
    {Qt::Key_Right, XKB_KEY_Right},
    {Qt::Key_Down, XKB_KEY_Down},
    {Qt::Key_PageUp, XKB_KEY_Prior},
    {Qt::Key_PageDown, XKB_KEY_Next},
    {Qt::Key_CapsLock, XKB_KEY_Caps_Lock},
    {Qt::Key_NumLock, XKB_KEY_Num_Lock},
    {Qt::Key_ScrollLock, XKB_KEY_Scroll_Lock},
    {Qt::Key_Menu, XKB_KEY_Menu},
    {Qt::Key_Help, XKB_KEY_Help},
    {Qt::Key_Space, XKB_KEY_space},
};

// In the order of GlobalKey.
constexpr std::array<std::uint32_t, kGlobalKeyCount> kGlobalKeySyms = {
    XKB_KEY_Alt_R, XKB_KEY_Alt_L, XKB_KEY_Control_L, XKB_KEY_Control_R, XKB_KEY_Super_R, XKB_KEY_Shift_R, XKB_KEY_Escape,
};

}  // namespace

namespace KeySyms {

std::optional<std::uint32_t> fromQtKey(Qt::Key key) {
    for (const auto& [qtKey, sym] : kNamedKeys) {
        if (qtKey == key) {
            return sym;
        }
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        return static_cast<std::uint32_t>(XKB_KEY_F1 + (key - Qt::Key_F1));
    }
    // Character keys: Qt names them by the upper-case code point.
    const auto code = static_cast<std::uint32_t>(key);
    if (code < 0x20 || code >= kUnicodeBase || (code >= 0x7F && code < 0xA0) || QChar::isSurrogate(code)) {
        return std::nullopt;
    }
    return fromCodePoint(QChar::toLower(static_cast<char32_t>(code)));
}

std::uint32_t fromCodePoint(char32_t codePoint) {
    const auto code = static_cast<std::uint32_t>(codePoint);
    return (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF) ? code : kUnicodeBase + code;
}

std::uint32_t fromGlobalKey(GlobalKey key) {
    return kGlobalKeySyms.at(static_cast<std::size_t>(key));
}

QString name(std::uint32_t keysym) {
    std::array<char, 64> buffer{};
    const int length = xkb_keysym_get_name(keysym, buffer.data(), buffer.size());
    return length > 0 ? QString::fromLatin1(buffer.data(), length) : QString();
}

}  // namespace KeySyms
