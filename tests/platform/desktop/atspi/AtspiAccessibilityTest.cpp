#include "platform/desktop/atspi/AtspiAccessibility.h"

#include "support/Eventually.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <gtest/gtest.h>

// The focused field of qv-target over the session's accessibility bus: found, read, offsets turned into
// characters; the password field never read; the session switch that makes programs expose themselves.

namespace {

constexpr qsizetype kLimit = 200000;

FocusedElement focusOf(QvTarget& target) {
    FocusedElement focus;
    // The program registers on the bus a moment after its window appears.
    EXPECT_TRUE(eventually([&] {
        focus = Accessibility::shared().focusedElement(target.pid()).result();
        return focus.element != nullptr;
    })) << "the program's focused field never showed on the bus";
    return focus;
}

void setSessionSwitch(bool on) {
    QDBusMessage set =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(on));
    QDBusConnection::sessionBus().call(set);
}

TEST(AtspiAccessibilityTest, OffsetsBecomeCharacters) {
    // "a😀é" with é decomposed: 4 code points, 5 UTF-16 units, 3 characters.
    const QString text = QStringLiteral("a😀e\u0301");
    struct Case {
        long offset;
        bool utf16;
        qsizetype characters;
    };
    const Case cases[] = {{0, true, 0},  {1, true, 1},  {3, true, 2},  {5, true, 3},  {9, true, 3},
                          {1, false, 1}, {2, false, 2}, {4, false, 3}, {-1, false, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(AtspiAccessibility::characterOffset(text, c.offset, c.utf16), c.characters)
            << c.offset << (c.utf16 ? " UTF-16" : " code points");
    }
    EXPECT_EQ(AtspiAccessibility::characterCount(text), 3);
}

TEST(AtspiAccessibilityTest, ReadsTheFocusedFieldOfAProgram) {
    QvTarget target;
    ASSERT_TRUE(target.isRunning());
    const QString text = QStringLiteral("Hi 😀 there");
    target.setText(QStringLiteral("line"), text);
    ASSERT_TRUE(target.focus(QStringLiteral("line")));
    target.setCursor(QStringLiteral("line"), 5);  // after the emoji: 5 UTF-16 units, 4 characters

    const FocusedElement focus = focusOf(target);
    ASSERT_NE(focus.element, nullptr) << focus.steps.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(focus.hasText);
    EXPECT_FALSE(focus.isPassword);

    AccessibleField field = Accessibility::shared().readField(focus.element, kLimit).result();
    ASSERT_TRUE(field.readable) << field.error.toStdString();
    EXPECT_EQ(field.text, text);
    EXPECT_EQ(field.length, 10);
    EXPECT_EQ(field.selectionStart, 4);

    // A selection counts from its start; the same element reads the field as it is now.
    target.select(QStringLiteral("line"), 6, 9);
    field = Accessibility::shared().readField(focus.element, kLimit).result();
    EXPECT_EQ(field.selectionStart, 5);
    // Beyond the limit the text is not read.
    field = Accessibility::shared().readField(focus.element, 5).result();
    EXPECT_EQ(field.text, std::nullopt);
}

TEST(AtspiAccessibilityTest, APasswordFieldIsNeverRead) {
    QvTarget target;
    ASSERT_TRUE(target.isRunning());
    target.setText(QStringLiteral("password"), QStringLiteral("hunter2"));
    ASSERT_TRUE(target.focus(QStringLiteral("password")));
    const FocusedElement focus = focusOf(target);
    ASSERT_NE(focus.element, nullptr);
    EXPECT_TRUE(focus.isPassword);
    const AccessibleField field = Accessibility::shared().readField(focus.element, kLimit).result();
    EXPECT_FALSE(field.readable);
    EXPECT_TRUE(field.isPassword);
    EXPECT_EQ(field.text, std::nullopt);
}

TEST(AtspiAccessibilityTest, TheSessionSwitchExposesProgramsStartedAfterIt) {
    setSessionSwitch(false);
    QvTarget::Options options;
    options.accessibilityAlwaysOn = false;
    {
        QvTarget before(options);
        ASSERT_TRUE(before.focus(QStringLiteral("line")));
        EXPECT_FALSE(eventually([&] { return Accessibility::shared().focusedElement(before.pid()).result().element; },
                                std::chrono::milliseconds(1500)));
    }
    AtspiAccessibility accessibility;
    accessibility.enableForSession();
    QvTarget after(options);
    ASSERT_TRUE(after.focus(QStringLiteral("line")));
    EXPECT_NE(focusOf(after).element, nullptr);
    setSessionSwitch(false);  // the other tests of the session find it as it was
}

}  // namespace
