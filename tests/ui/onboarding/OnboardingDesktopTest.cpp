// The wizard's permission steps over the test session's own desktop, asked as the application asks it:
// the sound server with its pipe microphone, the session's accessibility bus, switched as each test needs
// and put back as it was after, and a Wayland desktop's RemoteDesktop portal (the real portal with a
// desktop back-end the test drives).
#include "OnboardingWizardFixture.h"
#include "app/StandardOnboardingProbes.h"
#include "platform/desktop/portal/PortalKeySynthesizer.h"
#include "platform/desktop/portal/RemoteDesktopSession.h"
#include "support/Eventually.h"
#include "support/FakePortalBackend.h"
#include "support/PortalSession.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/SessionAccessibility.h"
#include "support/XSettingsDaemon.h"
#include "ui/common/ToggleSwitch.h"
#include "ui/dictionary/PackTile.h"
#include "ui/onboarding/AccessibilityStep.h"
#include "ui/onboarding/BackgroundDownloadBadge.h"
#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/DictionaryPackStep.h"
#include "ui/onboarding/IndicatorCard.h"
#include "ui/onboarding/IndicatorsStep.h"
#include "ui/onboarding/Keycap.h"
#include "ui/onboarding/MicrophoneStep.h"
#include "ui/onboarding/ModelDownloadStep.h"
#include "ui/onboarding/RecordingKeyStep.h"
#include "ui/onboarding/SuccessBadge.h"
#include "ui/onboarding/TryItOutStep.h"
#include "ui/onboarding/VoiceShortcutsStep.h"
#include "ui/onboarding/WelcomeStep.h"

#include <QComboBox>
#include <QDBusConnection>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Step = OnboardingModel::Step;

TEST(OnboardingDesktopTest, TheSessionsMicrophoneAndAccessibilityBusGateTheirSteps) {
    const SessionAccessibility off(false);
    ASSERT_TRUE(off.switched()) << "the session has an accessibility bus";
    ASSERT_FALSE(SessionAccessibility::isEnabled());

    TestViewEnvironment env;
    StandardOnboardingProbes desktop;
    OnboardingView view(env.view(), &desktop);
    view.resize(950, 730);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    OnboardingModel& wizard = view.model();
    const auto advance = [&env](double seconds) {
        env.clock().advanceSeconds(seconds);
        QCoreApplication::processEvents();
    };

    // The pipe microphone answers: granted at once, and the wizard moves on by itself.
    wizard.goForward();
    auto* microphone = qobject_cast<MicrophoneStep*>(view.page());
    ASSERT_NE(microphone, nullptr);
    EXPECT_TRUE(microphone->badge()->isVisible());
    EXPECT_TRUE(view.navigationBar()->continueButton()->isEnabled());
    advance(OnboardingModel::kAutoAdvanceSeconds);
    ASSERT_EQ(wizard.currentStep(), Step::accessibility);

    // Accessibility off: nothing switches it on but the button (or the first dictation), and nothing holds
    // the user here.
    auto* access = qobject_cast<AccessibilityStep*>(view.page());
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(wizard.accessIssues(),
              QList<OnboardingProbes::AccessIssue>{OnboardingProbes::AccessIssue::accessibilityOff});
    EXPECT_TRUE(view.navigationBar()->continueButton()->isEnabled());
    advance(3 * OnboardingModel::kRecheckSeconds);
    EXPECT_FALSE(SessionAccessibility::isEnabled());
    EXPECT_EQ(wizard.currentStep(), Step::accessibility);

    ASSERT_TRUE(access->turnOnButton()->isVisible());
    QTest::mouseClick(access->turnOnButton(), Qt::LeftButton);
    EXPECT_TRUE(SessionAccessibility::isEnabled()) << "switched on for the whole session";
    EXPECT_TRUE(access->badge()->isVisible());
    EXPECT_TRUE(view.navigationBar()->continueButton()->isEnabled());
    advance(OnboardingModel::kAutoAdvanceSeconds);
    EXPECT_EQ(wizard.currentStep(), Step::recordingKey);
}

// Outside GNOME the desktop's animation switch is GTK's, published by its settings daemon (the test plays
// one on the session's display); where none runs, the wizard animates. The answer is kept until Quelvox
// becomes the active application again, as it does when the user comes back from the desktop's settings.
TEST(OnboardingDesktopTest, AnimationsFollowTheDesktopsSettingsDaemon) {
    const ScopedEnvironmentVariable desktopName("XDG_CURRENT_DESKTOP", "XFCE");
    StandardOnboardingProbes desktop;
    EXPECT_TRUE(desktop.animationsEnabled()) << "no settings daemon on the session's display";
    for (const std::int32_t value : {0, 1}) {
        SCOPED_TRACE(value);
        SettingsDaemon daemon(qgetenv("DISPLAY"));
        ASSERT_TRUE(daemon.isConnected());
        daemon.publish(
            SettingsProperty(false).string("Net/ThemeName", "Greybird").integer("Gtk/EnableAnimations", value).bytes());
        EXPECT_EQ(desktop.animationsEnabled(), value == 0) << "kept until Quelvox is active again";
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        EXPECT_EQ(desktop.animationsEnabled(), value != 0);
    }
}

// A Wayland desktop whose keys go through its RemoteDesktop portal: the step waits for the session the
// user allows in the desktop's dialog, which only Allow Typing asks for; the paster then types through
// that same session without a second dialog. A refusal, or the user stopping the session later from the
// desktop, leaves the clipboard; Continue is open throughout.
TEST(OnboardingDesktopTest, AllowTypingStartsTheSessionThePasterTypesThrough) {
    const SessionAccessibility on(true);
    ASSERT_TRUE(on.switched()) << "the session has an accessibility bus";
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "allowed" : "refused");
        PortalSession portal;
        ASSERT_TRUE(portal.isReady()) << portal.problem().toStdString();
        FakePortalBackend& portalDesktop = portal.backend();
        portalDesktop.startResponse = allowed ? 0 : 1;
        TestViewEnvironment env;
        QDBusConnection bus = portal.clientBus();
        const std::optional<uint> version = RemoteDesktopSession::offeredVersion(bus);
        ASSERT_TRUE(version.has_value()) << "the portal offers a remote keyboard";
        // The keys as the application makes them on such a desktop; the paster would type through them.
        PortalKeySynthesizer keys(bus, env.defaults(), *version, PortalKeySynthesizer::isPrintableAscii);
        StandardOnboardingProbes desktop([&keys] {
            return PermissionChecks::Desktop{keys, QDBusConnection::sessionBus().name()};
        });
        OnboardingView view(env.view(), &desktop);
        view.resize(950, 730);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        OnboardingModel& wizard = view.model();
        wizard.goForward();
        wizard.goForward();
        auto* access = qobject_cast<AccessibilityStep*>(view.page());
        ASSERT_NE(access, nullptr);
        QAbstractButton* continueButton = view.navigationBar()->continueButton();

        EXPECT_EQ(wizard.accessIssues(),
                  QList<OnboardingProbes::AccessIssue>{OnboardingProbes::AccessIssue::typingNeedsConsent});
        // Nothing holds the user here: going on now, the desktop asks at the first dictation.
        EXPECT_TRUE(continueButton->isEnabled());
        EXPECT_EQ(access->laterLabel()->text(), AccessibilityStep::consentLaterText);
        EXPECT_TRUE(access->allowTypingButton()->isVisible());
        EXPECT_FALSE(access->turnOnButton()->isVisible());
        env.clock().advanceSeconds(3 * OnboardingModel::kRecheckSeconds);
        QCoreApplication::processEvents();
        EXPECT_EQ(portalDesktop.remoteSessionsCreated, 0) << "the desktop's dialog only on a click";

        QTest::mouseClick(access->allowTypingButton(), Qt::LeftButton);
        // Shown as the desktop answers: the fake clock stands still, so no re-check shows it.
        ASSERT_TRUE(eventually([&] {
            return !wizard.accessIssues().contains(OnboardingProbes::AccessIssue::typingNeedsConsent);
        }));
        EXPECT_EQ(portalDesktop.remoteSessionsCreated, 1);
        EXPECT_FALSE(access->allowTypingButton()->isVisible());
        if (allowed) {
            EXPECT_TRUE(wizard.accessIssues().isEmpty());
            EXPECT_TRUE(access->badge()->isVisible());
            env.clock().advanceSeconds(OnboardingModel::kAutoAdvanceSeconds);
            QCoreApplication::processEvents();
            EXPECT_EQ(wizard.currentStep(), Step::recordingKey);

            QFuture<KeySynthesizer::Outcome> typed = keys.typeText(QStringLiteral("ok"));
            ASSERT_TRUE(eventually([&] { return typed.isFinished(); }));
            EXPECT_EQ(typed.result(), KeySynthesizer::Outcome::sent);
            // The modifiers the user may still hold are let go of first, then each letter goes down and up.
            EXPECT_EQ(portalDesktop.keys.size(),
                      static_cast<qsizetype>(PortalKeySynthesizer::modifierKeysyms().size()) + 4);
            EXPECT_EQ(portalDesktop.remoteSessionsCreated, 1) << "the paster types through the wizard's session";

            // The user stops it from the desktop; back on the step, the clipboard stands in.
            portalDesktop.closeRemoteSession();
            ASSERT_TRUE(eventually([&] { return keys.session()->state() == RemoteDesktopSession::State::ended; }));
            wizard.goBack();
            access = qobject_cast<AccessibilityStep*>(view.page());
            ASSERT_NE(access, nullptr);
        }
        EXPECT_EQ(wizard.accessIssues(),
                  QList<OnboardingProbes::AccessIssue>{OnboardingProbes::AccessIssue::noTypingRoute});
        EXPECT_EQ(access->notesText(), AccessibilityStep::noTypingRouteText);
        EXPECT_FALSE(access->allowTypingButton()->isVisible()) << "asked no more this run";
        EXPECT_TRUE(view.navigationBar()->continueButton()->isEnabled());
        EXPECT_EQ(portalDesktop.remoteSessionsCreated, 1);
    }
}

// The whole wizard over the session's own desktop, forward and back: the pipe microphone grants step 1,
// the session's accessibility (off at first) holds step 2 until its button, and the default model comes
// from a slow loopback server behind the steps. Each step shown again by Back shows what was chosen on it;
// Get Started then leaves every choice in the settings file and the store file.
class OnboardingDesktopFlowTest : public OnboardingWizardFixture {};

TEST_F(OnboardingDesktopFlowTest, EveryStepForwardAndBackThenGetStartedStoresTheChoices) {
    const SessionAccessibility off(false);
    ASSERT_TRUE(off.switched()) << "the session has an accessibility bus";
    LoopbackHttpServer server;
    const LocalModel recommended = serveStallingModel(server);
    StandardOnboardingProbes desktop;
    OnboardingView& view = open(desktop);
    advance(OnboardingModel::kDownloadStartSeconds);
    ASSERT_TRUE(eventually([&] { return model().installer().progress() > 0; }));

    // Forward, choosing on each step.
    ASSERT_NE(page<WelcomeStep>(), nullptr);
    EXPECT_TRUE(view.downloadBadge()->isVisible());
    clickContinue();
    ASSERT_NE(page<MicrophoneStep>(), nullptr);
    EXPECT_TRUE(page<MicrophoneStep>()->badge()->isVisible());
    advance(OnboardingModel::kAutoAdvanceSeconds);
    ASSERT_EQ(step(), Step::accessibility);
    EXPECT_TRUE(bar().continueButton()->isEnabled());
    click(page<AccessibilityStep>()->turnOnButton());
    advance(OnboardingModel::kAutoAdvanceSeconds);
    ASSERT_EQ(step(), Step::recordingKey);
    QComboBox* picker = page<RecordingKeyStep>()->picker();
    picker->setCurrentIndex(1);
    Q_EMIT picker->activated(1);
    clickContinue();
    click(page<IndicatorsStep>()->floatingCard()->toggle());
    click(page<IndicatorsStep>()->stripCard()->toggle());
    clickContinue();
    ASSERT_EQ(page<ModelDownloadStep>()->view(), ModelDownloadStep::View::progress);
    EXPECT_FALSE(view.downloadBadge()->isShown()) << "the page shows the download: the badge goes";
    clickContinue();
    click(page<DictionaryPackStep>()->tile(QStringLiteral("music")));
    clickContinue();
    ASSERT_TRUE(model().packsInstalled());
    const QStringList packRules = storedRules();
    ASSERT_FALSE(packRules.isEmpty());
    QTest::keyClicks(page<VoiceShortcutsStep>()->field(0), QStringLiteral("me@example.org"));
    clickContinue();
    ASSERT_NE(page<TryItOutStep>(), nullptr);
    EXPECT_TRUE(view.downloadBadge()->isVisible());
    server.release();
    ASSERT_TRUE(eventually([&] { return model().installer().isComplete(); }));

    // Back through every step: each shows what was chosen, and nothing moves on by itself.
    click(bar().backButton());
    EXPECT_EQ(page<VoiceShortcutsStep>()->field(0)->text(), QStringLiteral("me@example.org"));
    EXPECT_TRUE(page<VoiceShortcutsStep>()->badge()->isVisible());
    click(bar().backButton());
    EXPECT_TRUE(page<DictionaryPackStep>()->badge()->isVisible());
    click(bar().backButton());
    EXPECT_EQ(page<ModelDownloadStep>()->view(), ModelDownloadStep::View::ready);
    click(bar().backButton());
    EXPECT_FALSE(page<IndicatorsStep>()->floatingCard()->toggle()->isChecked());
    EXPECT_TRUE(page<IndicatorsStep>()->trayCard()->toggle()->isChecked());
    EXPECT_TRUE(page<IndicatorsStep>()->stripCard()->toggle()->isChecked());
    click(bar().backButton());
    EXPECT_EQ(page<RecordingKeyStep>()->keycap()->option(), HotkeyOption::rightOption);
    EXPECT_EQ(page<RecordingKeyStep>()->picker()->currentIndex(), 1);
    click(bar().backButton());
    EXPECT_TRUE(page<AccessibilityStep>()->badge()->isVisible());
    EXPECT_TRUE(bar().continueButton()->isEnabled());
    click(bar().backButton());
    EXPECT_TRUE(page<MicrophoneStep>()->badge()->isVisible());
    advance(OnboardingModel::kAutoAdvanceSeconds);
    EXPECT_EQ(step(), Step::microphone) << "granted before: no second automatic move";
    click(bar().backButton());
    ASSERT_NE(page<WelcomeStep>(), nullptr);
    EXPECT_FALSE(bar().backButton()->isVisible());

    // Forward to the end again and finish: everything chosen is stored, packs and shortcut once.
    while (step() < Step::tryItOut) {
        const int before = step();
        clickContinue();
        ASSERT_EQ(step(), before + 1);
    }
    click(bar().getStartedButton());
    EXPECT_TRUE(model().isFinished());
    UserDefaults stored(m_home.filePath(QStringLiteral("defaults.json")));
    EXPECT_TRUE(stored.boolValue(SettingsKeys::hasCompletedOnboarding));
    EXPECT_EQ(stored.string(QStringLiteral("selectedHotkey1")), QStringLiteral("rightOption"));
    EXPECT_FALSE(stored.boolValue(QStringLiteral("FloatingRecorderEnabled"), true));
    EXPECT_TRUE(stored.boolValue(QStringLiteral("NotchRecorderEnabled"), false));
    EXPECT_EQ(stored.string(QStringLiteral("SelectedTranscriptionModel")), recommended.name);
    QStringList expectedRules = packRules;
    expectedRules << QStringLiteral("insert my email|me@example.org|shortcut");
    expectedRules.sort();
    QStringList rules = storedRules();
    rules.sort();
    EXPECT_EQ(rules, expectedRules);
}

}  // namespace
