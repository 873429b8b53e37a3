#include "platform/desktop/KeySyms.h"

#include <gtest/gtest.h>

// Keys by XKB keysym: what a recorded shortcut is on any keyboard layout, and the names that desktop
// shortcut texts and keymaps use.

namespace {

TEST(KeySymsTest, QtKeysBecomeTheKeysymsOfTheirFirstLevel) {
    struct Case {
        Qt::Key key;
        std::optional<std::uint32_t> sym;
    };
    const Case cases[] = {
        {Qt::Key_Slash, 0x2F},                      // XK_slash
        {Qt::Key_A, 0x61},                          // XK_a, not XK_A: the unshifted level
        {Qt::Key_5, 0x35},                          // XK_5
        {Qt::Key_Space, 0x20},                      // XK_space
        {Qt::Key_Adiaeresis, 0xE4},                 // XK_adiaeresis, Latin-1 by code point
        {Qt::Key_F1, 0xFFBE},                       // XK_F1
        {Qt::Key_F12, 0xFFC9},                      // XK_F12
        {Qt::Key_Escape, 0xFF1B},                   // XK_Escape
        {Qt::Key_Return, 0xFF0D},                   // XK_Return
        {Qt::Key_PageDown, 0xFF56},                 // XK_Next
        {Qt::Key_Backtab, 0xFE20},                  // XK_ISO_Left_Tab
        {static_cast<Qt::Key>(0x416), 0x01000436},  // Cyrillic Zhe: the Unicode plane, lower case
        {Qt::Key_Control, std::nullopt},
        {Qt::Key_Alt, std::nullopt},
        {Qt::Key_unknown, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeySyms::fromQtKey(c.key), c.sym) << std::hex << c.key;
    }
}

TEST(KeySymsTest, KeysymsHaveTheNamesOfXkb) {
    struct Case {
        std::uint32_t sym;
        const char* name;
    };
    const Case cases[] = {
        {KeySyms::fromGlobalKey(GlobalKey::rightControl), "Control_R"},
        {KeySyms::fromGlobalKey(GlobalKey::rightAlt), "Alt_R"},
        {KeySyms::fromGlobalKey(GlobalKey::rightSuper), "Super_R"},
        {KeySyms::fromGlobalKey(GlobalKey::escape), "Escape"},
        {KeySyms::fromCodePoint(U'/'), "slash"},
        {KeySyms::fromCodePoint(U'\u00e9'), "eacute"},
        {KeySyms::fromCodePoint(U'\u65e5'), "U65E5"},
        {KeySyms::fromCodePoint(U'\U0001F600'), "U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeySyms::name(c.sym).toStdString(), c.name);
    }
}

}  // namespace
