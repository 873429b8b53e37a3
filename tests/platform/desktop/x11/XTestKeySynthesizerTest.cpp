#include "platform/desktop/x11/XTestKeySynthesizer.h"

#include "platform/desktop/x11/X11KeyTyper.h"

#include "support/Eventually.h"
#include "support/QtPrinters.h"
#include "support/QvTarget.h"
#include "support/XTestInput.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

// Keys sent through XTest into a real Qt program on the session's X server, read back from its fields.

namespace {

using Outcome = KeySynthesizer::Outcome;

class XTestKeySynthesizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        keyboard.resetKeyboard();
        ASSERT_TRUE(target.isRunning());
        ASSERT_TRUE(target.focus(QStringLiteral("line")));
    }

    QString typed(const QString& text) {
        EXPECT_EQ(synthesizer.typeText(text).result(), Outcome::sent);
        QString field;
        EXPECT_TRUE(eventually([&] { return (field = target.text(QStringLiteral("line"))).size() >= text.size(); }))
            << "typed so far: " << field.toStdString();
        return field;
    }

    XTestInput keyboard;
    QvTarget target;
    XTestKeySynthesizer synthesizer;
};

TEST_F(XTestKeySynthesizerTest, TypesEveryKindOfCharacterExactly) {
    // Layout keys with and without Shift, Latin-1 and other keysyms, characters of several code points.
    const QString cases[] = {
        QStringLiteral("Hello, World! 42 (ok) ~^_"),
        QStringLiteral("é ü ß “ ” → ✓ 日本語 😀"),
        QStringLiteral("e\u0301 👍🏽 👩‍👩‍👧 🇩🇪"),
    };
    for (const QString& text : cases) {
        target.setText(QStringLiteral("line"), {});
        EXPECT_EQ(typed(text), text);
    }
}

TEST_F(XTestKeySynthesizerTest, UnderCapsLockAndNumLockTheTextStaysAsGiven) {
    keyboard.setCapsLock(true);
    keyboard.setNumLock(true);
    ASSERT_TRUE(synthesizer.isCapsLockOn().result());
    // The paste upper-cases under Caps Lock; the keys must then give exactly that, and lower case too.
    const QString text = QStringLiteral("É Ü SS “ ” → ✓ 日本語 😀 Quelvox 123 mixed 7.5*2-1/3+0");
    EXPECT_EQ(typed(text), text);
    keyboard.setCapsLock(false);
    EXPECT_FALSE(synthesizer.isCapsLockOn().result());
}

TEST_F(XTestKeySynthesizerTest, AHeldCtrlDelaysTheTextUntilReleased) {
    keyboard.press(XK_Control_L);
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        keyboard.release(XK_Control_L);
    });
    const QString text = QStringLiteral("select all");  // under Ctrl: Ctrl+A and friends
    const Outcome outcome = synthesizer.typeText(text).result();
    release.join();
    EXPECT_EQ(outcome, Outcome::sent);
    ASSERT_TRUE(eventually([&] { return target.text(QStringLiteral("line")) == text; }));
}

TEST_F(XTestKeySynthesizerTest, ACtrlHeldLongerThanASecondSendsNothing) {
    keyboard.press(XK_Control_L);
    const Outcome typing = synthesizer.typeText(QStringLiteral("abc")).result();
    const Outcome paste = synthesizer.pressPaste(KeySynthesizer::PasteKeys::controlV).result();
    keyboard.release(XK_Control_L);
    EXPECT_EQ(typing, Outcome::modifiersHeld);
    EXPECT_EQ(paste, Outcome::modifiersHeld);
    EXPECT_EQ(target.text(QStringLiteral("line")), QString());
}

TEST_F(XTestKeySynthesizerTest, AProgramThatReadsTheNewKeymapLateStillGetsEveryCharacter) {
    // A busy program comes to the keymap change in its queue long after the keys went out: stopped here,
    // it reads the keymap only when it runs again.
    const QString text = QStringLiteral("日本語 → ✓ ü");
    target.setText(QStringLiteral("line"), {});
    ASSERT_EQ(::kill(static_cast<pid_t>(target.pid()), SIGSTOP), 0);
    const Outcome outcome = synthesizer.typeText(text).result();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::kill(static_cast<pid_t>(target.pid()), SIGCONT);
    EXPECT_EQ(outcome, Outcome::sent);
    QString field;
    EXPECT_TRUE(eventually([&] { return (field = target.text(QStringLiteral("line"))).size() >= text.size(); }));
    EXPECT_EQ(field, text);
}

TEST_F(XTestKeySynthesizerTest, TheBorrowedKeysAreGivenBackWhenTheTyperGoes) {
    const auto sun = static_cast<std::uint32_t>(X11KeyTyper::keysymForCodePoint(U'☀'));
    {
        XTestKeySynthesizer own;
        ASSERT_EQ(own.typeText(QStringLiteral("☀")).result(), Outcome::sent);
        EXPECT_TRUE(keyboard.isMapped(sun)) << "kept for a program that reads the keymap late";
    }
    EXPECT_FALSE(keyboard.isMapped(sun));
}

TEST(XTestKeySynthesizerWithoutServerTest, NoDisplayMeansUnavailable) {
    XTestKeySynthesizer synthesizer("no-such-host:99");
    EXPECT_FALSE(synthesizer.isAvailable());
    EXPECT_EQ(synthesizer.typeText(QStringLiteral("x")).result(), Outcome::unavailable);
    EXPECT_FALSE(synthesizer.isCapsLockOn().result());
}

}  // namespace
