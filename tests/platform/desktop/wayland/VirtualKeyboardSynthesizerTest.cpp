#include "platform/desktop/wayland/VirtualKeyboardSynthesizer.h"

#include "support/Eventually.h"
#include "support/QvTarget.h"
#include "support/WaylandSession.h"

#include <gtest/gtest.h>

// The virtual keyboard against a real compositor: a headless sway of an ordinary user, and qv-target as
// a native Wayland program (Qt's wayland platform) whose fields report what arrived. Any character
// types, whatever the layout; texts with more characters than one keymap holds; the paste keys.

namespace {

using namespace std::chrono_literals;

class VirtualKeyboardSynthesizerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.isReady()) << session.problem().toStdString(); }

    // qv-target on the session's Wayland display, its line field focused.
    std::unique_ptr<QvTarget> startTarget(bool terminal = false) {
        QvTarget::Options options;
        options.terminal = terminal;
        auto target = std::make_unique<QvTarget>(session.waylandTarget(options));
        EXPECT_TRUE(session.focusTarget(*target)) << "qv-target did not start on Wayland or got no focus";
        return target;
    }

    WaylandSession session{{}};
    VirtualKeyboardSynthesizer keys{session.environment().value(QStringLiteral("WAYLAND_DISPLAY")).toUtf8()};
};

TEST_F(VirtualKeyboardSynthesizerTest, TypesEveryCharacterExactlyIntoAWaylandProgram) {
    auto target = startTarget();
    ASSERT_TRUE(target->isRunning());
    ASSERT_TRUE(keys.isAvailable());
    const QString texts[] = {
        QStringLiteral("é ü ß “ ” → ✓ 日本語 😀"),
        QStringLiteral(" Hello, World! (a+b)=c; 42 % \\ ~ `"),
        // A letter with a combining mark, and a flag of two code points.
        QStringLiteral(" e\u0301 \U0001F1EB\U0001F1F7"),
    };
    QString expected;
    for (const QString& text : texts) {
        ASSERT_EQ(keys.typeText(text).result(), KeySynthesizer::Outcome::sent);
        expected += text;
        EXPECT_TRUE(eventually([&] { return target->text(QStringLiteral("line")) == expected; }, 5s))
            << target->text(QStringLiteral("line")).toStdString();
    }
    EXPECT_FALSE(keys.isCapsLockOn().result()) << "the compositor tells no client its lock state";
}

// A line break is the Return key: a new line in an editor.
TEST_F(VirtualKeyboardSynthesizerTest, ALineBreakIsReturn) {
    auto target = startTarget();
    ASSERT_TRUE(target->isRunning());
    ASSERT_TRUE(target->focusWithin(QStringLiteral("editor")));
    ASSERT_EQ(keys.typeText(QStringLiteral("first\nsecond")).result(), KeySynthesizer::Outcome::sent);
    EXPECT_TRUE(eventually([&] { return target->text(QStringLiteral("editor")) == QStringLiteral("first\nsecond"); }, 5s))
        << target->text(QStringLiteral("editor")).toStdString();
}

// More different characters than one keymap holds go out in several keymaps, in order.
TEST_F(VirtualKeyboardSynthesizerTest, ATextWithMoreCharactersThanAKeymapHoldsTypesWhole) {
    auto target = startTarget();
    ASSERT_TRUE(target->isRunning());
    QString text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c) {
        text += QString::fromUcs4(&c, 1);
    }
    text += QStringLiteral("一丁");  // characters of the first keymap again, after the last
    ASSERT_EQ(keys.typeText(text).result(), KeySynthesizer::Outcome::sent);
    EXPECT_TRUE(eventually([&] { return target->text(QStringLiteral("line")) == text; }, 10s))
        << target->text(QStringLiteral("line")).size();
}

TEST_F(VirtualKeyboardSynthesizerTest, ThePasteKeysReachTheProgramAsItExpectsThem) {
    const struct {
        const char* name;
        bool terminal;
        KeySynthesizer::PasteKeys keys;
    } cases[] = {
        {"Ctrl+V", false, KeySynthesizer::PasteKeys::controlV},
        {"Ctrl+Shift+V in a terminal", true, KeySynthesizer::PasteKeys::controlShiftV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = startTarget(c.terminal);
        ASSERT_TRUE(target->isRunning());
        ASSERT_EQ(keys.pressPaste(c.keys).result(), KeySynthesizer::Outcome::sent);
        EXPECT_TRUE(eventually([&] { return target->print().value(QStringLiteral("pastes")).toInt() == 1; }, 5s));
        // The modifiers went up with the keys: what follows is text, not shortcuts.
        ASSERT_EQ(keys.typeText(QStringLiteral("v")).result(), KeySynthesizer::Outcome::sent);
        EXPECT_TRUE(eventually([&] { return target->text(QStringLiteral("line")).endsWith(QLatin1Char('v')); }, 5s));
        EXPECT_EQ(target->print().value(QStringLiteral("pastes")).toInt(), 1);
    }
}

TEST(VirtualKeyboardSynthesizer, WithoutACompositorNothingIsSent) {
    VirtualKeyboardSynthesizer keys(QByteArrayLiteral("/nonexistent/wayland-0"));
    EXPECT_FALSE(keys.isAvailable());
    EXPECT_EQ(keys.typeText(QStringLiteral("text")).result(), KeySynthesizer::Outcome::unavailable);
    EXPECT_EQ(keys.pressPaste(KeySynthesizer::PasteKeys::controlV).result(), KeySynthesizer::Outcome::unavailable);
}

}  // namespace
