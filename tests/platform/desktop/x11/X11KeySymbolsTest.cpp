#include "platform/desktop/x11/X11KeySymbols.h"

#include <gtest/gtest.h>

// Recorded shortcuts in X11's terms: the keysym a grab looks up on the layout, and its modifiers.

namespace {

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
