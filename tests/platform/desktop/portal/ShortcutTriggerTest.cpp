/*
 * Checks the trigger text made from recorded keys and from Qt key combinations against exact
 * strings, including input that gives an empty one.
 */
#include "platform/desktop/portal/ShortcutTrigger.h"

#include <gtest/gtest.h>

// The keys we ask a desktop to bind, in the freedesktop shortcut syntax.

namespace {

TEST(ShortcutTriggerTest, RecordingKeysAndCombinationsReadInTheFreedesktopShortcutSyntax) {
    EXPECT_EQ(ShortcutTrigger::forKeys({GlobalKey::rightControl}), QStringLiteral("Control_R"));
    EXPECT_EQ(ShortcutTrigger::forKeys({GlobalKey::leftAlt}), QStringLiteral("Alt_L"));
    // The last key keeps its name and side, while the modifier before it becomes a prefix without
    // a side: rightAlt turns into ALT.
    EXPECT_EQ(ShortcutTrigger::forKeys({GlobalKey::rightAlt, GlobalKey::rightShift}), QStringLiteral("ALT+Shift_R"));
    EXPECT_EQ(ShortcutTrigger::forKeys({}), QString());

    struct Case {
        QKeyCombination combination;
        const char* trigger;
    };
    // Shift comes before Ctrl in the text, the keypad modifier is dropped, and a modifier as the
    // key itself gives an empty trigger.
    const Case cases[] = {
        {QKeyCombination(Qt::AltModifier, Qt::Key_Slash), "ALT+slash"},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K), "SHIFT+CTRL+k"},
        {QKeyCombination(Qt::MetaModifier, Qt::Key_F9), "LOGO+F9"},
        {QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Space), "CTRL+space"},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Control), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortcutTrigger::forCombination(c.combination).toStdString(), c.trigger);
    }
}

}  // namespace
