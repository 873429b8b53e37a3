#include "core/Transcription.h"
#include "platform/store/ModelContext.h"
#include "platform/store/ModelStore.h"
#include "platform/store/SqliteDatabase.h"
#include "support/QtPrinters.h"
#include "support/StoreSizeLimit.h"
#include "ui/TestViewEnvironment.h"
#include "ui/UiTestHelpers.h"
#include "ui/common/ConfirmationSheet.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBarActions.h"
#include "ui/main/QuitConfirmation.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

// "Quit Quelvox" (the tray's menus, the window's menu, Ctrl+Q) while a dictation waits in memory because
// the disk is full: the app's sheet asks first; without such a dictation, or once there is room, the
// quit goes ahead at once. The full disk is the store's size limit (support/StoreSizeLimit.h).

namespace {

// The tray's actions over a controller and a store, with a quit that is only counted.
struct QuitSetup {
    QuitSetup() {
        MenuBarActions::Services services = env.menuServices();
        services.quit = [this] { ++quits; };
        actions = std::make_unique<MenuBarActions>(env.view(), services);
    }

    void setDiskFull(bool full) {
        SqliteDatabase& database = env.context().store().database();
        ASSERT_TRUE(full ? holdStoreAtItsSize(database) : liftStoreSizeLimit(database));
    }

    // A dictation whose entry was stored while pending and whose text then found no room.
    void leaveADictationUnsaved() {
        auto* entry = env.context().insert(std::make_unique<Transcription>(
            QString(), 2.0, std::nullopt, TranscriptionStatus::pending, env.clock()));
        ASSERT_TRUE(env.context().save().ok());
        setDiskFull(true);
        entry->setText(QStringLiteral("spoken words ").repeated(2000));
        entry->setTranscriptionStatus(TranscriptionStatus::complete);
        ASSERT_FALSE(env.context().save().ok());
        ASSERT_TRUE(env.state().hasUnsavedDictation());
    }

    ConfirmationSheet* sheet() const { return actions->quitConfirmation()->sheet(); }

    TestViewEnvironment env;
    int quits = 0;
    std::unique_ptr<MenuBarActions> actions;
};

class QuitConfirmationTest : public ::testing::Test {
protected:
    void setDiskFull(bool full) { m.setDiskFull(full); }
    void leaveADictationUnsaved() { m.leaveADictationUnsaved(); }
    ConfirmationSheet* sheet() const { return m.sheet(); }

    QuitSetup m;
    TestViewEnvironment& m_env = m.env;
    int& m_quits = m.quits;
    std::unique_ptr<MenuBarActions>& m_actions = m.actions;
};

TEST_F(QuitConfirmationTest, AsksOnlyWhileADictationIsNotSaved) {
    struct Case {
        const char* name;
        bool unsaved;
        bool roomMadeBeforeTheQuit;
        bool asks;
    };
    const Case cases[] = {
        {"everything saved: quits at once", false, false, false},
        {"room made since the failed save: stored, then quits", true, true, false},
        {"the disk still full: asks", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuitSetup fresh;
        if (c.unsaved) {
            fresh.leaveADictationUnsaved();
        }
        if (c.roomMadeBeforeTheQuit) {
            fresh.setDiskFull(false);
        }
        fresh.actions->quit()->trigger();
        EXPECT_EQ(fresh.quits, c.asks ? 0 : 1);
        EXPECT_EQ(fresh.sheet() != nullptr, c.asks);
        EXPECT_EQ(fresh.env.state().hasUnsavedDictation(), c.asks);
    }
}

TEST_F(QuitConfirmationTest, TheSheetSaysWhyAndKeepingQuelvoxRunningIsTheDefault) {
    leaveADictationUnsaved();
    m_actions->quit()->trigger();
    ConfirmationSheet* asked = sheet();
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->isVisible());
    EXPECT_EQ(asked->title(), QuitConfirmation::kTitle);
    EXPECT_EQ(asked->message(), QuitConfirmation::message(true));
    EXPECT_TRUE(asked->message().startsWith(QStringLiteral("The disk is full"))) << asked->message().toStdString();
    ASSERT_NE(asked->defaultButton(), nullptr);
    EXPECT_EQ(asked->defaultButton()->text(), QuitConfirmation::kKeepRunning);
    EXPECT_EQ(asked->actionButton()->text(), QuitConfirmation::kQuitAnyway);

    // A second request (the tray's menu while the sheet is open) opens no second sheet.
    m_actions->quit()->trigger();
    EXPECT_EQ(sheet(), asked);
    EXPECT_EQ(m_quits, 0);
}

TEST_F(QuitConfirmationTest, KeepingQuelvoxRunningKeepsTryingAndQuitAnywayQuits) {
    leaveADictationUnsaved();
    m_actions->quit()->trigger();
    ASSERT_NE(sheet(), nullptr);
    sheet()->defaultButton()->click();
    EXPECT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
    EXPECT_EQ(m_quits, 0);

    // Still running: the save is tried again and takes once there is room.
    m_env.clock().advance(Clock::seconds(TranscriptionState::kUnsavedRetrySeconds));
    EXPECT_TRUE(m_env.state().hasUnsavedDictation()) << "no room yet";
    setDiskFull(false);
    m_env.clock().advance(Clock::seconds(TranscriptionState::kUnsavedRetrySeconds));
    EXPECT_FALSE(m_env.state().hasUnsavedDictation());

    // The next dictation that finds no room, and a quit anyway.
    leaveADictationUnsaved();
    m_actions->quit()->trigger();
    ASSERT_NE(sheet(), nullptr);
    sheet()->actionButton()->click();
    EXPECT_EQ(m_quits, 1);
}

// The regular retry stores the dictation while the sheet waits for an answer: the quit goes ahead.
TEST_F(QuitConfirmationTest, ADictationSavedWhileTheSheetIsOpenLetsTheQuitGoAhead) {
    leaveADictationUnsaved();
    m_actions->quit()->trigger();
    ASSERT_NE(sheet(), nullptr);
    setDiskFull(false);
    m_env.clock().advance(Clock::seconds(TranscriptionState::kUnsavedRetrySeconds));
    EXPECT_EQ(m_quits, 1);
    EXPECT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
}

// Ctrl+Q in the window is the menus' quit; a quit the session asks for (TERM ends in Qt's quit) asks
// nothing, whatever waits.
TEST_F(QuitConfirmationTest, CtrlQAsksAndTheSessionsQuitDoesNot) {
    leaveADictationUnsaved();
    MainWindow window(m_env.view(), m_actions.get());
    QAction* quitKey = nullptr;
    for (QAction* action : window.actions()) {
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Q)) {
            quitKey = action;
        }
    }
    ASSERT_NE(quitKey, nullptr);
    quitKey->trigger();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(m_quits, 0);
    delete sheet();

    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(3000);
    QTimer::singleShot(0, &watchdog, [] { QCoreApplication::quit(); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the quit ended the loop";
    EXPECT_EQ(sheet(), nullptr);
}

}  // namespace
