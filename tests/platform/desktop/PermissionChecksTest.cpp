#include "../../audio/FakeAudioHal.h"
#include "platform/audio/AudioHal.h"
#include "platform/desktop/KeySynthesizer.h"
#include "platform/desktop/PermissionChecks.h"
#include "support/Eventually.h"
#include "support/FakeKeySynthesizer.h"
#include "support/PrivateAccessibilityBus.h"
#include "support/ScopedEnvironmentVariable.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Reason = PermissionChecks::Reason;

namespace {

using PrivateBus = PrivateAccessibilityBus;

void setAccessibilityEnabled(const QDBusConnection& bus, bool enabled) {
    QDBusMessage set =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(enabled));
    const QDBusMessage reply = bus.call(set);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

}  // namespace

TEST(PermissionChecksTest, SummaryOfTheTwoPermissions) {
    struct Case {
        bool microphone;
        bool accessibility;
        PermissionChecks::Level level;
    };
    const Case cases[] = {
        {true, true, PermissionChecks::Level::allGranted},
        {true, false, PermissionChecks::Level::partial},
        {false, true, PermissionChecks::Level::partial},
        {false, false, PermissionChecks::Level::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PermissionChecks::level(c.microphone, c.accessibility), c.level)
            << c.microphone << " " << c.accessibility;
    }
}

TEST(PermissionChecksTest, MicrophoneOfTheSessionsSoundServerIsThere) {
    const std::unique_ptr<AudioHal> hal = AudioHal::create();
    EXPECT_TRUE(PermissionChecks::microphone(*hal).isGranted());
}

TEST(PermissionChecksTest, NoSoundServerAnswering) {
    QTemporaryDir dir;
    PermissionChecks::Check check;
    {
        const ScopedEnvironmentVariable server("PULSE_SERVER",
                                               ("unix:" + dir.filePath(QStringLiteral("nobody-listens"))).toUtf8());
        const std::unique_ptr<AudioHal> hal = AudioHal::create();
        check = PermissionChecks::microphone(*hal);
    }
    EXPECT_EQ(check.missing, QList<Reason>{Reason::noSoundServer});
}

TEST(PermissionChecksTest, ServerWithoutAMicrophone) {
    FakeAudioHal hal;  // a server whose only sources are monitors lists no input
    EXPECT_EQ(PermissionChecks::microphone(hal).missing, QList<Reason>{Reason::noMicrophone});
}

TEST(PermissionChecksTest, EverythingThereInAnX11SessionWithAccessibilityOn) {
    setAccessibilityEnabled(QDBusConnection::sessionBus(), true);  // what the app does at its first recording
    const PermissionChecks::Desktop session = PermissionChecks::sessionDesktop();
    ASSERT_EQ(session.keys.reach(), KeySynthesizer::Reach::everyProgram);
    EXPECT_TRUE(eventually([&] { return PermissionChecks::accessibility(session).isGranted(); }));

    const std::unique_ptr<AudioHal> hal = AudioHal::create();
    EXPECT_EQ(PermissionChecks::permissionStatus(*hal), PermissionChecks::Level::allGranted);
}

TEST(PermissionChecksTest, EachMissingPieceOfAccessibilityIsNamed) {
    PrivateBus bus;
    ASSERT_TRUE(bus.isConnected());
    // Nothing answers for the accessibility bus yet. What the keys reach decides whether a Wayland
    // session counts against typing: XTest through XWayland reaches X11 programs only, a compositor's
    // virtual keyboard (sway) every program.
    const struct {
        const char* name;
        bool available;
        KeySynthesizer::Reach reach;
        QList<Reason> missing;
    } routes[] = {
        {"XTest on XWayland, unavailable",
         false,
         KeySynthesizer::Reach::x11Programs,
         {Reason::waylandSession, Reason::noXTest, Reason::noAccessibilityBus}},
        {"XTest on XWayland",
         true,
         KeySynthesizer::Reach::x11Programs,
         {Reason::waylandSession, Reason::noAccessibilityBus}},
        {"the compositor's virtual keyboard", true, KeySynthesizer::Reach::everyProgram, {Reason::noAccessibilityBus}},
        {"no keys at all", false, KeySynthesizer::Reach::everyProgram, {Reason::noXTest, Reason::noAccessibilityBus}},
    };
    for (const auto& route : routes) {
        FakeKeySynthesizer keys;
        keys.available = route.available;
        keys.reaches = route.reach;
        EXPECT_EQ(PermissionChecks::accessibility({keys, PrivateBus::kConnection}).missing, route.missing)
            << route.name;
    }

    // The desktop's launcher starts its bus switched off; switched on, nothing is missing.
    ASSERT_TRUE(bus.startAccessibilityBus());
    FakeKeySynthesizer xtest;
    const PermissionChecks::Desktop x11{xtest, PrivateBus::kConnection};
    // A launcher just started may take longer than the check waits to answer on a busy machine.
    EXPECT_TRUE(eventually(
        [&] { return PermissionChecks::accessibility(x11).missing == QList<Reason>{Reason::accessibilityOff}; }));
    // The launcher reads its switch back from its settings when they tell it of the change.
    setAccessibilityEnabled(bus.connection(), true);
    EXPECT_TRUE(eventually([&] { return PermissionChecks::accessibility(x11).isGranted(); }));
}

TEST(PermissionChecksTest, NoSessionBusAtAll) {
    FakeKeySynthesizer keys;
    const PermissionChecks::Desktop desktop{keys, QStringLiteral("no-such-connection")};
    EXPECT_EQ(PermissionChecks::accessibility(desktop).missing, QList<Reason>{Reason::noAccessibilityBus});
}
