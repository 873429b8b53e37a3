#include "FakeRecordingController.h"
#include "core/NotificationManager.h"
#include "hotkeys/HotkeyManager.h"
#include "platform/backends/RoutedGlobalInput.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/DesktopRoutes.h"
#include "platform/desktop/GlobalShortcuts.h"
#include "platform/desktop/portal/PortalGlobalInput.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/FakePortalBackend.h"
#include "support/LogCapture.h"
#include "support/PortalSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The recording key on a desktop that binds shortcuts for us: the real xdg-desktop-portal, a desktop
// back-end the test drives, and the trigger rules and routes as the application builds them. Presses
// carry the desktop's own timestamps, so holds and taps are told apart by those, not by the test's pace.

namespace {

using namespace std::chrono_literals;

class HotkeysOverPortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(portal.isReady()) << portal.problem().toStdString();
        DesktopRoutes::shared().setKeyRoute(InputRoute::none());
    }

    // The application's global input on this desktop: the portal's route, then commands.
    void start(PortalGlobalInput::Options options = {QStringLiteral("Fake"), true},
               InputRoute::Kind expected = InputRoute::Kind::desktopShortcut) {
        input = std::make_unique<RoutedGlobalInput>(portalRoute(options), QStringLiteral("Fake"));
        shortcuts = std::make_unique<GlobalShortcuts>(defaults, input.get());
        manager = std::make_unique<HotkeyManager>(
            controller, HotkeyManager::Services{.clock = clock,
                                                .defaults = defaults,
                                                .notifications = center,
                                                .notes = notes,
                                                .shortcuts = *shortcuts,
                                                .input = *input,
                                                .pasteLastTranscription = [this] { ++pastes; },
                                                .retryLastTranscription = {},
                                                .showMainWindow = {},
                                                .readSelection = {}});
        clock.advance(HotkeyManager::kSetupDelay);
        // The command route is where every start begins: it is only the answer once the desktop answered.
        ASSERT_TRUE(eventually([&] {
            return DesktopRoutes::shared().keyRoute().kind == expected &&
                   (expected != InputRoute::Kind::command || portal.backend().sessionsCreated > 0);
        })) << DesktopRoutes::shared().keyRoute().description.toStdString();
    }

    // The desktop's shortcuts as the application's only route besides the commands.
    std::vector<RoutedGlobalInput::Route> portalRoute(PortalGlobalInput::Options options = {QStringLiteral("Fake"),
                                                                                            true}) {
        QDBusConnection bus = portal.clientBus();
        return {{InputRoute::Kind::desktopShortcut, [bus, options](RoutedGlobalInput::Refusal*) {
                     auto portalInput = std::make_unique<PortalGlobalInput>(bus, options);
                     portalInput->start();
                     return std::unique_ptr<GlobalInput>(std::move(portalInput));
                 }}};
    }

    // The ids the desktop was last asked to bind, with their preferred triggers.
    std::map<QString, QString> bound() {
        std::map<QString, QString> ids;
        for (const PortalShortcut& shortcut : portal.backend().lastBound) {
            ids[shortcut.id] = shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
        }
        return ids;
    }

    bool togglesReach(int count) {
        return eventually([&] { return controller.toggles == count; }, 5s);
    }

    PortalSession portal;
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    FakeClock clock;
    NotificationCenter center;
    NotificationManager notes{clock};
    FakeRecordingController controller;
    std::unique_ptr<RoutedGlobalInput> input;
    std::unique_ptr<GlobalShortcuts> shortcuts;
    std::unique_ptr<HotkeyManager> manager;
    int pastes = 0;
};

TEST_F(HotkeysOverPortalTest, TheDesktopIsAskedForTheChosenKeysAndWhatItBoundIsShown) {
    defaults.setString(GlobalShortcuts::settingsKey(QStringLiteral("pasteLastTranscription")),
                       QStringLiteral("Ctrl+Alt+V"));
    portal.backend().triggers = {{QStringLiteral("dictate"), QStringLiteral("Right Ctrl")}};
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(eventually([&] { return bound().size() == 3; }));
    EXPECT_EQ(bound(),
              (std::map<QString, QString>{{QStringLiteral("dictate"), QStringLiteral("Control_R")},
                                          {QStringLiteral("cancel"), QString()},
                                          {QStringLiteral("pasteLastTranscription"), QStringLiteral("CTRL+ALT+v")}}));
    for (const PortalShortcut& shortcut : portal.backend().lastBound) {
        EXPECT_FALSE(shortcut.properties.value(QStringLiteral("description")).toString().isEmpty())
            << shortcut.id.toStdString();
    }
    ASSERT_TRUE(eventually([] {
        return DesktopRoutes::shared().keyRoute().triggers.value(QStringLiteral("dictate")) ==
               QLatin1String("Right Ctrl");
    }));
    EXPECT_EQ(DesktopRoutes::shared().keyRoute().description, QStringLiteral("desktop shortcut (Fake)"));
    EXPECT_EQ(shortcuts->registration(QStringLiteral("pasteLastTranscription")),
              GlobalShortcuts::Registration::registered);

    // A bound shortcut works like a grabbed one.
    portal.backend().activate(QStringLiteral("pasteLastTranscription"), FakePortalBackend::timestamp());
    portal.backend().deactivate(QStringLiteral("pasteLastTranscription"), FakePortalBackend::timestamp(100));
    EXPECT_TRUE(eventually([&] { return pastes == 1; }));

    // Another key asks the desktop again; the new binding says what it bound now.
    portal.backend().triggers.clear();
    const int sessions = portal.backend().sessionsCreated;
    manager->setSelectedHotkey1(HotkeyOption::leftOption);
    ASSERT_TRUE(eventually([&] {
        return portal.backend().sessionsCreated == sessions + 1 && bound().count(QStringLiteral("dictate")) == 1 &&
               bound().at(QStringLiteral("dictate")) == QLatin1String("Alt_L");
    }));
    EXPECT_TRUE(eventually([] {
        return DesktopRoutes::shared().keyRoute().triggers.value(QStringLiteral("dictate")) == QLatin1String("Alt_L");
    }));
}

TEST_F(HotkeysOverPortalTest, AShortcutTheDesktopLeavesUnboundIsUnavailable) {
    defaults.setString(GlobalShortcuts::settingsKey(QStringLiteral("pasteLastTranscription")),
                       QStringLiteral("Ctrl+Alt+V"));
    portal.backend().refused = {QStringLiteral("pasteLastTranscription")};
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(eventually([&] {
        return shortcuts->registration(QStringLiteral("pasteLastTranscription")) ==
               GlobalShortcuts::Registration::unavailable;
    }));
    EXPECT_EQ(portal.backend().sessionsCreated, 1);  // asking again would not change the desktop's mind
}

TEST_F(HotkeysOverPortalTest, PressesAndReleasesFollowTheRecordingKeyRules) {
    ASSERT_NO_FATAL_FAILURE(start());
    FakePortalBackend& desktop = portal.backend();
    const QString dictate = QStringLiteral("dictate");

    // Held for 0.8 s: records while held.
    desktop.activate(dictate, FakePortalBackend::timestamp(0));
    ASSERT_TRUE(togglesReach(1));
    EXPECT_EQ(controller.state, RecordingState::recording);
    desktop.deactivate(dictate, FakePortalBackend::timestamp(800));
    ASSERT_TRUE(togglesReach(2));
    EXPECT_EQ(controller.state, RecordingState::idle);

    // A 0.2 s tap leaves it recording hands-free; the next press ends it.
    desktop.activate(dictate, FakePortalBackend::timestamp(2000));
    desktop.deactivate(dictate, FakePortalBackend::timestamp(2200));
    ASSERT_TRUE(togglesReach(3));
    desktop.activate(dictate, FakePortalBackend::timestamp(4000));
    ASSERT_TRUE(togglesReach(4));
    EXPECT_EQ(controller.state, RecordingState::idle);
    desktop.deactivate(dictate, FakePortalBackend::timestamp(4100));

    // Cancel while recording.
    desktop.activate(dictate, FakePortalBackend::timestamp(6000));
    ASSERT_TRUE(togglesReach(5));
    desktop.activate(QStringLiteral("cancel"), FakePortalBackend::timestamp(6500));
    ASSERT_TRUE(eventually([&] { return controller.cancels == 1; }));
    EXPECT_EQ(controller.state, RecordingState::idle);
}

TEST_F(HotkeysOverPortalTest, ACustomShortcutRunsItsOwnRules) {
    defaults.setString(QStringLiteral("selectedHotkey1"), QStringLiteral("custom"));
    defaults.setString(GlobalShortcuts::settingsKey(QStringLiteral("toggleMiniRecorder")), QStringLiteral("Alt+/"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(eventually([&] { return bound().count(QStringLiteral("toggleMiniRecorder")) == 1; }));
    EXPECT_EQ(bound().count(QStringLiteral("dictate")), 0U);  // no modifier key chosen
    EXPECT_EQ(bound().at(QStringLiteral("toggleMiniRecorder")), QStringLiteral("ALT+slash"));

    FakePortalBackend& desktop = portal.backend();
    desktop.activate(QStringLiteral("toggleMiniRecorder"), FakePortalBackend::timestamp(0));
    ASSERT_TRUE(togglesReach(1));
    desktop.deactivate(QStringLiteral("toggleMiniRecorder"), FakePortalBackend::timestamp(900));
    ASSERT_TRUE(togglesReach(2));
    EXPECT_EQ(controller.state, RecordingState::idle);
}

TEST_F(HotkeysOverPortalTest, ADesktopThatReportsNoReleasesGetsPressesThatToggle) {
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(start());
    FakePortalBackend& desktop = portal.backend();
    const QString dictate = QStringLiteral("dictate");

    desktop.activate(dictate, FakePortalBackend::timestamp(0));
    ASSERT_TRUE(togglesReach(1));
    // The second press without a release in between: it ends the first.
    desktop.activate(dictate, FakePortalBackend::timestamp(3000));
    ASSERT_TRUE(togglesReach(2));
    EXPECT_EQ(controller.state, RecordingState::idle);
    // From then on each press starts or stops.
    desktop.activate(dictate, FakePortalBackend::timestamp(6000));
    ASSERT_TRUE(togglesReach(3));
    EXPECT_EQ(controller.state, RecordingState::recording);
    desktop.activate(dictate, FakePortalBackend::timestamp(9000));
    ASSERT_TRUE(togglesReach(4));
    EXPECT_EQ(controller.state, RecordingState::idle);

    EXPECT_EQ(log.messages().filter(QStringLiteral("reports no key releases")).size(), 1);
}

// Plasma 5.27: the shortcuts bind only when they come with the session, BindShortcuts answers with an
// empty list, and a modifier key alone cannot be bound. Quelvox asks for a combination, reads back what
// the desktop bound and says so; holding the combination, which KDE repeats, dictates as a held key.
TEST_F(HotkeysOverPortalTest, APlasmaLikeDesktopIsAskedForACombinationWithTheSessionAndWhatItBoundIsRead) {
    FakePortalBackend& desktop = portal.backend();
    desktop.bindsOnlyAtCreation = true;
    desktop.triggers = {{QStringLiteral("dictate"), QStringLiteral("Ctrl+Alt+D")}};
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("Plasma"), false}));
    std::map<QString, QString> created;
    for (const PortalShortcut& shortcut : desktop.createdWith) {
        created[shortcut.id] = shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
    }
    EXPECT_EQ(created, (std::map<QString, QString>{{QStringLiteral("dictate"), PortalGlobalInput::kProposedTrigger},
                                                   {QStringLiteral("cancel"), QString()}}));
    const InputRoute route = DesktopRoutes::shared().keyRoute();
    EXPECT_EQ(route.triggers.value(QStringLiteral("dictate")), QStringLiteral("Ctrl+Alt+D"));
    EXPECT_EQ(route.note, QStringLiteral("Plasma cannot bind a modifier key alone: Quelvox asked it for Ctrl+Alt+D."));

    // Held 1.5 s: Activated at the press and with every key repeat, one Deactivated.
    const QString dictate = QStringLiteral("dictate");
    desktop.activate(dictate, FakePortalBackend::timestamp(0));
    for (int ms = 600; ms < 1500; ms += 40) {
        desktop.activate(dictate, FakePortalBackend::timestamp(ms));
    }
    ASSERT_TRUE(togglesReach(1));
    EXPECT_EQ(input->heldModifiers(), GlobalInput::Modifiers::held) << "typing must wait for the shortcut's keys";
    desktop.deactivate(dictate, FakePortalBackend::timestamp(1500));
    ASSERT_TRUE(togglesReach(2));
    EXPECT_EQ(controller.state, RecordingState::idle);
    EXPECT_EQ(input->heldModifiers(), GlobalInput::Modifiers::unknown);
    // The portal passes the signals on in order: the repeats came before the release that made the second.
    EXPECT_EQ(controller.toggles, 2) << "repeats are no presses";
}

// A desktop that binds no key for the dictation shortcut (it binds nothing, or lists it without a key)
// leaves the commands as the route, and the route says why: never a shortcut the desktop did not bind.
TEST_F(HotkeysOverPortalTest, ADesktopThatBindsNoDictationKeyLeavesTheCommandsAndSaysWhy) {
    struct Case {
        const char* name;
        bool bindsOnlyAtCreation;
        QStringList refused;
        QMap<QString, QString> triggers;
    };
    const Case cases[] = {
        {"a desktop that binds nothing of BindShortcuts nor lists anything", true, {QStringLiteral("dictate")}, {}},
        {"a desktop that leaves the dictation shortcut out", false, {QStringLiteral("dictate")}, {}},
        {"a desktop that lists it without a key", false, {}, {{QStringLiteral("dictate"), QString()}}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        DesktopRoutes::shared().setKeyRoute(InputRoute::none());
        portal.backend().sessionsCreated = 0;
        portal.backend().bindsOnlyAtCreation = c.bindsOnlyAtCreation;
        portal.backend().refused = c.refused;
        portal.backend().triggers = c.triggers;
        ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("Fake"), true}, InputRoute::Kind::command)) << c.name;
        ASSERT_TRUE(eventually([] { return !DesktopRoutes::shared().keyRoute().note.isEmpty(); })) << c.name;
        EXPECT_EQ(DesktopRoutes::shared().keyRoute().note,
                  QStringLiteral("Fake did not bind Quelvox’s dictation shortcut."))
            << c.name;
        EXPECT_FALSE(log.warnings().filter(QStringLiteral("bound no key for the dictation shortcut")).isEmpty())
            << c.name;
        // Commands still work.
        const int toggles = controller.toggles;
        input->handleCommand(DictationCommand::toggle, GlobalInput::steadyNow());
        EXPECT_EQ(controller.toggles, toggles + 1) << c.name;
        if (controller.state != RecordingState::idle) {
            input->handleCommand(DictationCommand::toggle, GlobalInput::steadyNow());
        }
        manager.reset();
        shortcuts.reset();
        input.reset();
    }
}

TEST_F(HotkeysOverPortalTest, WhatTheDesktopChangesLaterIsShown) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(eventually([&] { return !portal.backend().lastSession.isEmpty() && !bound().empty(); }));
    portal.backend().changeShortcuts(
        {{QStringLiteral("dictate"), {{QStringLiteral("trigger_description"), QStringLiteral("Shift+F9")}}}});
    EXPECT_TRUE(eventually([] {
        return DesktopRoutes::shared().keyRoute().triggers.value(QStringLiteral("dictate")) ==
               QLatin1String("Shift+F9");
    }));
}

TEST_F(HotkeysOverPortalTest, ThePortalGoingAwayMidRecordingLetsGoOfTheKeyAndCommandsTakeOver) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Pressed a second ago and still held.
    portal.backend().activate(QStringLiteral("dictate"), FakePortalBackend::timestamp(-1000));
    ASSERT_TRUE(togglesReach(1));

    ASSERT_TRUE(portal.stopPortal());
    // The held key can no longer come up through the desktop: it counts as let go, and the recording
    // ends as a hold does.
    ASSERT_TRUE(togglesReach(2));
    EXPECT_EQ(controller.state, RecordingState::idle);
    ASSERT_TRUE(eventually([] { return DesktopRoutes::shared().keyRoute().kind == InputRoute::Kind::command; }));

    input->handleCommand(DictationCommand::press, GlobalInput::steadyNow());
    EXPECT_EQ(controller.toggles, 3);
    input->handleCommand(DictationCommand::cancel, GlobalInput::steadyNow());
    EXPECT_TRUE(eventually([&] { return controller.cancels == 1; }));
}

TEST_F(HotkeysOverPortalTest, ADesktopThatSaysNoLeavesTheCommands) {
    LogCapture log;
    portal.backend().bindResponse = 1;
    RoutedGlobalInput refused(portalRoute(), QStringLiteral("Fake"));
    refused.setRecordingKeys({GlobalKey::rightControl});
    ASSERT_TRUE(eventually([&] { return !log.warnings().filter(QStringLiteral("did not allow")).isEmpty(); }));
    EXPECT_EQ(refused.route().kind, InputRoute::Kind::command);
    EXPECT_EQ(portal.backend().sessionsCreated, 1);
}

}  // namespace
