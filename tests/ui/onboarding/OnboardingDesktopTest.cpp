// The wizard's permission steps over the test session's own desktop, asked as the application asks it:
// the sound server with its pipe microphone, and the session's accessibility bus, switched off first and
// put back as it was after.
#include "../TestViewEnvironment.h"
#include "app/StandardOnboardingProbes.h"
#include "ui/onboarding/AccessibilityStep.h"
#include "ui/onboarding/CapsuleActionButton.h"
#include "ui/onboarding/MicrophoneStep.h"
#include "ui/onboarding/OnboardingModel.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/SuccessBadge.h"
#include "ui/onboarding/WizardNavigationBar.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Step = OnboardingModel::Step;

QDBusMessage statusCall(const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), method);
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    return call;
}

bool accessibilityEnabled() {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(statusCall(QStringLiteral("Get")));
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

bool setAccessibilityEnabled(bool enabled) {
    QDBusMessage set = statusCall(QStringLiteral("Set"));
    set << QVariant::fromValue(QDBusVariant(enabled));
    return QDBusConnection::sessionBus().call(set).type() == QDBusMessage::ReplyMessage;
}

// The session's switch is desktop-wide: whatever the test does to it, it ends as it was.
class AccessibilitySwitchedOff {
public:
    AccessibilitySwitchedOff() : m_before(accessibilityEnabled()) { m_switched = setAccessibilityEnabled(false); }
    ~AccessibilitySwitchedOff() { setAccessibilityEnabled(m_before); }
    bool switched() const { return m_switched; }

private:
    bool m_before;
    bool m_switched = false;
};

TEST(OnboardingDesktopTest, TheSessionsMicrophoneAndAccessibilityBusGateTheirSteps) {
    const AccessibilitySwitchedOff off;
    ASSERT_TRUE(off.switched()) << "the session has an accessibility bus";
    ASSERT_FALSE(accessibilityEnabled());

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

    // Accessibility off holds the step; nothing switches it on but the button.
    auto* access = qobject_cast<AccessibilityStep*>(view.page());
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(wizard.accessIssues(),
              QList<OnboardingProbes::AccessIssue>{OnboardingProbes::AccessIssue::accessibilityOff});
    EXPECT_FALSE(view.navigationBar()->continueButton()->isEnabled());
    advance(3 * OnboardingModel::kRecheckSeconds);
    EXPECT_FALSE(accessibilityEnabled());
    EXPECT_EQ(wizard.currentStep(), Step::accessibility);

    ASSERT_TRUE(access->turnOnButton()->isVisible());
    QTest::mouseClick(access->turnOnButton(), Qt::LeftButton);
    EXPECT_TRUE(accessibilityEnabled()) << "switched on for the whole session";
    EXPECT_TRUE(access->badge()->isVisible());
    EXPECT_TRUE(view.navigationBar()->continueButton()->isEnabled());
    advance(OnboardingModel::kAutoAdvanceSeconds);
    EXPECT_EQ(wizard.currentStep(), Step::recordingKey);
}

}  // namespace
