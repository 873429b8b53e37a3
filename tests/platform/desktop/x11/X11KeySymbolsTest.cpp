#include "platform/desktop/x11/X11KeySymbols.h"

#include <gtest/gtest.h>

// Recorded shortcuts in X11's terms: the keysym a grab looks up on the layout, and its modifiers.

namespace {

TEST(X11KeySymbolsTest, QtKeysBecomeTheKeysymsOfTheirFirstLevel) {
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
        EXPECT_EQ(X11KeySymbols::keySym(c.key), c.sym) << std::hex << c.key;
    }
}

TEST(X11KeySymbolsTest, ModifiersMapOntoGrabModifiersAndTheKeypadIsNotCompared) {
    const auto altSlash = X11KeySymbols::combination(QKeyCombination(Qt::AltModifier, Qt::Key_Slash));
    ASSERT_TRUE(altSlash);
    EXPECT_EQ(altSlash->keysym, 0x2FU);
    EXPECT_EQ(altSlash->modifiers, GrabModifier::alt);

    const auto all = X11KeySymbols::combination(QKeyCombination(
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier, Qt::Key_K));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->modifiers, GrabModifier::shift | GrabModifier::control | GrabModifier::alt | GrabModifier::super);

    EXPECT_FALSE(X11KeySymbols::combination(QKeyCombination(Qt::ControlModifier, Qt::Key_Shift)));
}

}  // namespace
