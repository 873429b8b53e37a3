#include "platform/base/UserDefaults.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "support/FakeGlobalInput.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The named shortcuts over global input the test drives: when a name is grabbed, what its registration
// says, and which handlers run.

namespace {

using Registration = GlobalShortcuts::Registration;

const QString kName = QStringLiteral("openHistoryWindow");
const QKeyCombination kCtrlAltH(Qt::ControlModifier | Qt::AltModifier, Qt::Key_H);
const QKeyCombination kSuperJ(Qt::MetaModifier, Qt::Key_J);

class GlobalShortcutsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    FakeGlobalInput input;
    GlobalShortcuts shortcuts{defaults, &input};
};

TEST_F(GlobalShortcutsTest, StoredTextReadsBackAsOneCombinationOnly) {
    struct Case {
        const char* stored;
        std::optional<QKeySequence> read;
    };
    const Case cases[] = {
        {"Alt+/", QKeySequence(Qt::ALT | Qt::Key_Slash)},
        {"Ctrl+Shift+F12", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12)},
        {"Meta+J", QKeySequence(kSuperJ)},
        {"", std::nullopt},
        {"Ctrl+A, Ctrl+B", std::nullopt},
        {"Ctrl+Nonsense", std::nullopt},
    };
    for (const Case& c : cases) {
        defaults.setString(GlobalShortcuts::settingsKey(kName), QString::fromLatin1(c.stored));
        EXPECT_EQ(shortcuts.shortcut(kName), c.read) << c.stored;
    }
    shortcuts.setShortcut(kName, QKeySequence(kCtrlAltH));
    EXPECT_EQ(defaults.string(QStringLiteral("KeyboardShortcuts_openHistoryWindow")), QStringLiteral("Ctrl+Alt+H"));
    shortcuts.reset(kName);
    EXPECT_FALSE(defaults.contains(QStringLiteral("KeyboardShortcuts_openHistoryWindow")));
}

TEST_F(GlobalShortcutsTest, ANameIsGrabbedWhileItHasAShortcutAndAHandler) {
    shortcuts.setShortcut(kName, QKeySequence(kCtrlAltH));
    EXPECT_EQ(shortcuts.registration(kName), Registration::none);
    EXPECT_EQ(input.grabCount(), 0U) << "nobody handles it yet";

    std::vector<std::pair<char, double>> calls;
    shortcuts.onKeyDown(kName, [&](double time) { calls.emplace_back('d', time); });
    shortcuts.onKeyUp(kName, [&](double time) { calls.emplace_back('u', time); });
    EXPECT_EQ(shortcuts.registration(kName), Registration::registered);
    ASSERT_TRUE(input.shortcut(kCtrlAltH, true, 4.25));
    ASSERT_TRUE(input.shortcut(kCtrlAltH, false, 4.5));
    EXPECT_EQ(calls, (std::vector<std::pair<char, double>>{{'d', 4.25}, {'u', 4.5}}));

    shortcuts.removeHandlers(kName);
    EXPECT_EQ(shortcuts.registration(kName), Registration::none);
    EXPECT_EQ(input.grabCount(), 0U);
}

TEST_F(GlobalShortcutsTest, ANewCombinationFromAnyWriterReplacesTheGrabAtOnce) {
    shortcuts.setShortcut(kName, QKeySequence(kCtrlAltH));
    int presses = 0;
    shortcuts.onKeyDown(kName, [&](double) { ++presses; });
    std::vector<QString> changed;
    QObject::connect(&shortcuts, &GlobalShortcuts::shortcutChanged,
                     [&](const QString& name) { changed.push_back(name); });

    // The settings page, or the start-up default, writes through an instance of its own.
    GlobalShortcuts writer(defaults);
    writer.setShortcut(kName, QKeySequence(kSuperJ));
    EXPECT_EQ(changed, std::vector<QString>{kName});
    EXPECT_FALSE(input.grabIdOf(kCtrlAltH));
    ASSERT_TRUE(input.shortcut(kSuperJ, true, 1.0));
    EXPECT_EQ(presses, 1);

    writer.reset(kName);
    EXPECT_EQ(input.grabCount(), 0U);
    EXPECT_EQ(shortcuts.registration(kName), Registration::none);
}

TEST_F(GlobalShortcutsTest, RegistrationSaysWhyAShortcutIsNotLive) {
    input.takeByAnotherApplication(kCtrlAltH);
    shortcuts.setShortcut(kName, QKeySequence(kCtrlAltH));
    std::vector<QString> changes;
    QObject::connect(&shortcuts, &GlobalShortcuts::registrationChanged,
                     [&](const QString& name) { changes.push_back(name); });
    shortcuts.onKeyUp(kName, [](double) {});
    EXPECT_EQ(shortcuts.registration(kName), Registration::inUse);
    EXPECT_EQ(changes.size(), 1U);

    shortcuts.setShortcut(kName, QKeySequence(kSuperJ));
    EXPECT_EQ(shortcuts.registration(kName), Registration::registered);
    shortcuts.setSuspended(true);
    EXPECT_EQ(shortcuts.registration(kName), Registration::suspended);
    EXPECT_EQ(input.grabCount(), 0U);
    shortcuts.setSuspended(false);
    EXPECT_EQ(shortcuts.registration(kName), Registration::registered);

    input.setActive(false);
    shortcuts.recheckRegistrations();
    EXPECT_EQ(shortcuts.registration(kName), Registration::unavailable);
}

TEST_F(GlobalShortcutsTest, WithoutInputShortcutsAreOnlyStored) {
    GlobalShortcuts storage(defaults);
    storage.setShortcut(kName, QKeySequence(kCtrlAltH));
    storage.onKeyDown(kName, [](double) {});
    EXPECT_EQ(storage.registration(kName), Registration::unavailable);
    EXPECT_EQ(storage.shortcut(kName), QKeySequence(kCtrlAltH));
}

}  // namespace
