#include "../ui/TestViewEnvironment.h"
#include "indicators/MenuBarIconState.h"
#include "indicators/TrayColours.h"
#include "indicators/TrayGlyph.h"
#include "platform/desktop/ColorSchemePortal.h"
#include "platform/desktop/Workspace.h"
#include "support/Eventually.h"
#include "ui/main/MenuBarActions.h"
#include "ui/main/TrayIcon.h"
#include "ui/window/MenuBarManager.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace {

constexpr int kSlot = 24;  // the session's tray (trayer) is 24 pixels tall

// The tray's own picture of the icon at the session tray's slot size.
QImage shown(QSystemTrayIcon* tray) {
    return tray->icon().pixmap(QSize(kSlot, kSlot), 1.0).toImage();
}

// Where the record dot sits in the slot.
QPoint dot() {
    return {TrayGlyph::geometry(kSlot).dotArea / 2, kSlot / 2};
}

class TrayImageSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run inside scripts/test-session";
        ASSERT_TRUE(eventually([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) << "no tray (trayer)";
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            m_env.clock().advance(MenuBarIconState::kFrameInterval);
            FakeClock::flushQueuedWork();
        }
    }

    TestViewEnvironment m_env;
};

TEST_F(TrayImageSessionTest, TheTrayIconFollowsTheDictation) {
    ColorSchemePortal portal{QDBusConnection(QStringLiteral("no bus"))};
    Workspace workspace{QDBusConnection(QStringLiteral("no bus"))};
    MenuBarIconState icon({m_env.clock(), portal, &workspace});
    MenuBarManager manager(m_env.defaults(), m_env.clock());
    ViewEnvironment environment = m_env.view();
    environment.menuBarManager = &manager;
    MenuBarActions actions(environment, m_env.menuServices());
    TrayIcon tray(icon, actions);
    icon.bind(&m_env.state());
    FakeClock::flushQueuedWork();
    QSystemTrayIcon* systemTray = tray.systemTrayIcon();
    ASSERT_TRUE(eventually([&] { return !systemTray->geometry().isEmpty(); })) << "the tray never took the icon";
    EXPECT_EQ(shown(systemTray).size(), QSize(kSlot, kSlot)) << "drawn for the slot, not scaled into it";
    EXPECT_TRUE(isGrey(shown(systemTray).pixelColor(dot()))) << "no record dot at rest";

    m_env.state().setRecordingState(RecordingState::recording);
    frames(8);
    EXPECT_TRUE(isRed(shown(systemTray).pixelColor(dot()))) << "recording: the red dot";

    m_env.state().setRecordingState(RecordingState::transcribing);
    frames(1);
    const QColor transcribing = shown(systemTray).pixelColor(dot());
    EXPECT_GT(transcribing.blue(), 200) << "transcribing: the purple dot";

    m_env.state().setRecordingState(RecordingState::idle);
    frames(12);
    EXPECT_TRUE(isGrey(shown(systemTray).pixelColor(dot()))) << "back at rest";
    ASSERT_TRUE(icon.frame());
    EXPECT_EQ(shown(systemTray).convertToFormat(QImage::Format_ARGB32),
              TrayGlyph::draw(TrayFrame{.dark = icon.frame()->dark}, kSlot).convertToFormat(QImage::Format_ARGB32))
        << "the resting microphone";
}

// The freedesktop settings portal as far as the colour scheme goes, on a connection of its own.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint scheme = 2;  // prefers light

    void change(uint value) {
        scheme = value;
        Q_EMIT SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                              QDBusVariant(QVariant::fromValue(value)));
    }

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group == QStringLiteral("org.freedesktop.appearance") && key == QStringLiteral("color-scheme")) {
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme))));
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(0U))));
    }

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

TEST(TrayImageColourScheme, AFlipOfTheDesktopsSchemeRedrawsTheRestingImageOnce) {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    ASSERT_TRUE(bus.isConnected()) << "run inside scripts/test-session";
    FakeSettingsPortal portal;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    FakeClock clock;
    Workspace workspace{QDBusConnection(QStringLiteral("no bus"))};
    ColorSchemePortal scheme;
    ASSERT_TRUE(eventually([&] { return scheme.scheme() == ColorSchemePortal::Scheme::preferLight; }));
    MenuBarIconState icon({clock, scheme, &workspace});
    QSignalSpy published(&icon, &MenuBarIconState::iconChanged);
    icon.bind(nullptr);
    ASSERT_TRUE(eventually([&] { return published.count() == 1; }));
    const QPoint head(kSlot / 2, kSlot / 2 - 2);  // on the microphone's head
    EXPECT_EQ(icon.image(kSlot).pixelColor(head), TrayGlyph::restingColor(false))
        << "a dark microphone for a light desktop";

    portal.change(1);  // prefers dark
    ASSERT_TRUE(eventually([&] { return published.count() == 2; }));
    EXPECT_EQ(icon.image(kSlot).pixelColor(head), TrayGlyph::restingColor(true))
        << "a light microphone for a dark desktop";

    portal.change(0);  // no preference: still dark, nothing to redraw
    ASSERT_TRUE(eventually([&] { return scheme.scheme() == ColorSchemePortal::Scheme::noPreference; }));
    // The icon heard the change as the portal took it; a redraw it decided on then is published through
    // the event loop.
    FakeClock::flushQueuedWork();
    EXPECT_EQ(published.count(), 2) << "redrawn once per real change";

    bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
}

}  // namespace

#include "TrayImageSessionTest.moc"
