#include "../../audio/FakeAudioHal.h"
#include "platform/audio/AudioHal.h"
#include "platform/desktop/AccessibilitySwitch.h"
#include "platform/desktop/PermissionChecks.h"
#include "platform/desktop/portal/PortalKeySynthesizer.h"
#include "support/Eventually.h"
#include "support/FakeKeySynthesizer.h"
#include "support/FakePortalBackend.h"
#include "support/OpenedUrls.h"
#include "support/PortalSession.h"
#include "support/PrivateAccessibilityBus.h"
#include "support/PulseCommands.h"
#include "ui/common/QVColors.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/NumberedSteps.h"
#include "ui/settings/PermissionAdvice.h"
#include "ui/settings/PermissionCard.h"
#include "ui/settings/PermissionPaneServices.h"
#include "ui/settings/PermissionSummary.h"
#include "ui/settings/PermissionsView.h"
#include "ui/settings/SettingsPageFixture.h"
#include "ui/settings/TroubleshootingSection.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <cstdlib>
#include <optional>

// The Permissions tab over the session's real sound server and accessibility bus: what it shows in each
// state, the two buttons, the restart, and when it reads the desktop.

using Reason = PermissionChecks::Reason;

namespace {

class PermissionsViewTest : public SettingsPageFixture {
protected:
    void SetUp() override {
        SettingsPageFixture::SetUp();
        // What the app does at its first recording; never switched off again.
        ASSERT_TRUE(AccessibilitySwitch::turnOn(QDBusConnection::sessionBus().name()));
        m_noXTest.available = false;
    }

    // The session's sound server, or, `running` false, a socket nobody listens on.
    void useSoundServer(bool running) {
        m_hal.reset();
        m_deadServer.reset();
        if (!running) {
            m_deadServer.emplace(("unix:" + m_dir.filePath(QStringLiteral("nobody-listens"))).toUtf8());
        }
        m_hal = AudioHal::create();
    }
    // A server that answers but offers no microphone (the session's always has one).
    void useServerWithoutMicrophone() {
        m_hal.reset();
        m_deadServer.reset();
        m_hal = std::make_unique<FakeAudioHal>();
    }

    PermissionsView& openTab(const PermissionChecks::Desktop& desktop, const QString& supportEmail = {}) {
        SettingsServices withPermissions = services();
        withPermissions.permissions = [this, desktop, supportEmail] {
            return PermissionPaneServices{
                .checkMicrophone =
                    [this] {
                        ++m_microphoneReadings;
                        return PermissionChecks::microphoneLater(*m_hal);
                    },
                .checkAccessibility =
                    [this, desktop] {
                        ++m_accessibilityReadings;
                        return PermissionChecks::accessibilityLater(desktop);
                    },
                .turnOnAccessibility =
                    [this, desktop] {
                        ++m_turnOns;
                        PermissionChecks::requestAccessibility(desktop);
                    },
                .openSoundSettings =
                    [this] {
                        ++m_soundSettingsOpened;
                        return m_soundSettingsOpen;
                    },
                .canOpenSoundSettings = [this] { return m_soundSettingsInstalled; },
                .relauncher = m_relauncher,
                .support = {.email = supportEmail},
            };
        };
        m_page = std::make_unique<SettingsView>(m_env->view(), SettingsTab::permissions, withPermissions);
        m_page->resize(760, 1600);
        m_page->show();
        QCoreApplication::processEvents();
        auto* view = m_page->findChild<PermissionsView*>();
        EXPECT_NE(view, nullptr);
        settleReadings(*view);
        return *view;
    }

    // Until every answer asked for has arrived and is shown.
    static void settleReadings(const PermissionsView& view) {
        EXPECT_TRUE(eventually([&] { return !view.isReading(); }));
        QCoreApplication::processEvents();
    }

    PermissionChecks::Desktop sessionDesktop(bool xtest) {
        return {xtest ? m_xtest : m_noXTest, QDBusConnection::sessionBus().name()};
    }

    // One poll interval on the page's clock.
    void nextPoll() {
        m_env->clock().advance(PermissionsView::kPollInterval);
        QCoreApplication::processEvents();
        if (auto* view = m_page->findChild<PermissionsView*>()) {
            settleReadings(*view);
        }
    }

    QTemporaryDir m_dir;
    std::optional<PulseCommands::PulseServerOverride> m_deadServer;
    std::unique_ptr<AudioHal> m_hal;
    FakeKeySynthesizer m_xtest;
    FakeKeySynthesizer m_noXTest;
    int m_microphoneReadings = 0;
    int m_accessibilityReadings = 0;
    int m_turnOns = 0;
    int m_soundSettingsOpened = 0;
    // A sound settings program is installed, and starting it works.
    bool m_soundSettingsInstalled = true;
    bool m_soundSettingsOpen = true;
};

QString causes(const QList<Reason>& reasons) {
    QStringList lines;
    for (const Reason reason : reasons) {
        lines << PermissionAdvice::cause(reason);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// Each combination of a sound server that is or is not there and XTest keys that are or are not: the
// summary, and each card's state, cause, steps and button. Neither is a permission a user grants: the
// summary and the cards say what is not available, and offer no button that could not help.
TEST_F(PermissionsViewTest, EachStateAsTheDesktopReportsIt) {
    const QString noRecording = QStringLiteral("Quelvox cannot record until a microphone is available.");
    const QString noTyping =
        QStringLiteral("Quelvox cannot type at your cursor here: it leaves your words on the clipboard.");
    struct Case {
        bool soundServer;
        bool xtest;
        const char* symbol;
        QString title;
        QString subtitle;
    };
    const Case cases[] = {
        {true, true, "checkmark.shield.fill", QStringLiteral("All Permissions Granted"),
         QStringLiteral("Quelvox has everything it needs to work.")},
        {true, false, "exclamationmark.shield.fill", QStringLiteral("Accessibility Not Available"), noTyping},
        {false, true, "exclamationmark.shield.fill", QStringLiteral("Microphone Not Available"), noRecording},
        {false, false, "xmark.shield.fill", QStringLiteral("Microphone and Accessibility Need Attention"),
         noRecording + QLatin1Char(' ') + noTyping},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("sound server ") + (c.soundServer ? "on" : "off") + ", XTest " +
                     (c.xtest ? "on" : "off"));
        useSoundServer(c.soundServer);
        PermissionsView& view = openTab(sessionDesktop(c.xtest));
        EXPECT_EQ(view.summary()->symbolName(), QString::fromUtf8(c.symbol));
        EXPECT_EQ(view.summary()->titleText()->text(), c.title);
        EXPECT_EQ(view.summary()->subtitleText()->text(), c.subtitle);
        EXPECT_FALSE(view.summary()->titleText()->text().contains(QStringLiteral("Permission")) &&
                     !(c.soundServer && c.xtest))
            << "a sound server or keys are no permission";

        struct Expected {
            PermissionType type;
            bool granted;
            QList<Reason> reasons;
            int steps;
        };
        const Expected cards[] = {
            {PermissionType::microphone, c.soundServer, c.soundServer ? QList<Reason>{} : QList{Reason::noSoundServer},
             3},
            {PermissionType::accessibility, c.xtest, c.xtest ? QList<Reason>{} : QList{Reason::noXTest}, 2},
        };
        for (const Expected& expected : cards) {
            PermissionCard* card = view.card(expected.type);
            SCOPED_TRACE(card->title().toStdString());
            EXPECT_EQ(card->statusText()->text(),
                      expected.granted ? QStringLiteral("Access Granted") : QStringLiteral("Not Available"));
            EXPECT_EQ(card->reasonsText()->isVisible(), !expected.granted);
            EXPECT_EQ(card->reasonsText()->text(), causes(expected.reasons));
            EXPECT_EQ(card->stepsBox()->isVisible(), !expected.granted);
            if (!expected.granted) {
                EXPECT_EQ(card->steps()->findChildren<TextLabel*>(QStringLiteral("step")).size(), expected.steps);
            }
            // Nothing here starts a sound server or adds keys to the desktop: no button claims to. A granted
            // card offers nothing either: there is no grant to revoke, and the tab's one restart is below.
            EXPECT_FALSE(card->button()->isVisible());
        }
        PermissionCard* microphone = view.card(PermissionType::microphone);
        PermissionCard* accessibility = view.card(PermissionType::accessibility);
        if (c.soundServer) {
            // Side by side, tops in line, each as tall as what it holds: no card stands half empty beside
            // a taller one.
            EXPECT_EQ(microphone->y(), accessibility->y());
            for (const PermissionCard* card : {microphone, accessibility}) {
                EXPECT_EQ(card->height(), card->heightForWidth(card->width())) << card->title().toStdString();
            }
        } else {
            // The command to start the sound server keeps to one line: its card takes the page's width, the
            // other under it.
            EXPECT_GE(accessibility->y(), microphone->geometry().bottom());
            EXPECT_EQ(microphone->width(), accessibility->width());
            const auto* command = microphone->findChild<TextLabel*>(QStringLiteral("command"));
            ASSERT_NE(command, nullptr);
            EXPECT_GE(command->width(), command->sizeHint().width());
            EXPECT_LT(command->height(), 2 * command->fontMetrics().lineSpacing());
        }
    }
}

// The troubleshooting list holds only the problems the cards above leave possible: nothing that sends the
// user to "Access Granted" or a button where the desktop cannot type at all, nothing about a microphone
// that hears nothing where there is none, no "granted but" while a card says it is not, and no second way
// to a missing microphone while its card shows one.
TEST_F(PermissionsViewTest, TroubleshootingShowsOnlyWhatTheCardsLeavePossible) {
    const QString text = QStringLiteral("Text isn't appearing at my cursor");
    const QString turnOn = QStringLiteral("Accessibility does not turn on");
    const QString listed = QStringLiteral("No microphone is listed");
    const QString granted = QStringLiteral("Permission was granted but still not working");
    const QString silent = QStringLiteral("Microphone picks up no audio");
    const QString stuck = QStringLiteral("Still stuck?");
    enum class Sound { noServer, noMicrophone, microphone };
    struct Case {
        Sound sound;
        bool xtest;
        QStringList shown;
    };
    const Case cases[] = {
        {Sound::microphone, true, {text, turnOn, listed, granted, silent, stuck}},
        // Without a sound server the card's own steps start it: no word of plugging in or refreshing.
        {Sound::noServer, true, {text, turnOn, granted, stuck}},
        // Without a microphone the card's steps and its Open Sound Settings are the one way to one.
        {Sound::noMicrophone, true, {text, turnOn, granted, stuck}},
        {Sound::microphone, false, {listed, silent, stuck}},
        {Sound::noMicrophone, false, {stuck}},
        {Sound::noServer, false, {stuck}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("sound ") + std::to_string(static_cast<int>(c.sound)) + ", XTest " +
                     (c.xtest ? "on" : "off"));
        if (c.sound == Sound::noMicrophone) {
            useServerWithoutMicrophone();
        } else {
            useSoundServer(c.sound == Sound::microphone);
        }
        PermissionsView& view = openTab(sessionDesktop(c.xtest));
        EXPECT_EQ(view.troubleshooting()->shownTitles(), c.shown);
        QStringList steps;
        for (const NumberedSteps* list : view.troubleshooting()->findChildren<NumberedSteps*>()) {
            if (list->isVisible()) {
                steps << list->steps();
            }
        }
        const QString said = steps.join(QLatin1Char('\n'));
        EXPECT_EQ(said.contains(QStringLiteral("Access Granted")), c.xtest);
        EXPECT_EQ(said.contains(QStringLiteral("Turn On Accessibility")), c.xtest);
        EXPECT_FALSE(said.contains(QStringLiteral("Refresh Devices")) && c.sound != Sound::microphone)
            << "a second way beside the card's";
    }

    // Switched off for the session, accessibility is a thing to turn on: its problems come back, all but
    // the one that says it was granted. Refused keys are asked for again ("Allow Typing"), which turns
    // nothing on: the problem of it not turning on stays away.
    TroubleshootingSection* section = openTab(sessionDesktop(true)).troubleshooting();
    const std::pair<PermissionAdvice::Action, QStringList> required[] = {
        {PermissionAdvice::Action::turnOnAccessibility, {text, turnOn, listed, silent, stuck}},
        {PermissionAdvice::Action::allowTyping, {text, listed, silent, stuck}},
    };
    for (const auto& [action, shown] : required) {
        section->showFor(PermissionAdvice::Standing::granted, PermissionAdvice::Standing::accessRequired, action);
        EXPECT_EQ(section->shownTitles(), shown) << PermissionAdvice::actionText(action).toStdString();
    }
}

// Each thing the desktop can report missing, alone on its card: the cause is said, the steps address that
// cause, and a button shows only where it can do something about it, named in the steps that use it. A
// missing sound server is not sent to the sound settings, missing keys are not sent to "Turn On
// Accessibility"; without a sound settings program there is no button to open one. A card's description
// shows only while it is true.
TEST_F(PermissionsViewTest, EachCardsStepsAndButtonAddressItsCause) {
    struct Case {
        PermissionType type;
        QList<Reason> reasons;
        bool soundSettings;
        const char* status;
        const char* button;  // empty: none
        const char* aStep;   // a step that addresses the cause
        bool described;      // the card's description holds: it says what the access does, in any app
    };
    const Case cases[] = {
        {PermissionType::microphone, {Reason::noSoundServer}, true, "Not Available", "", "start it yourself", true},
        {PermissionType::microphone,
         {Reason::noMicrophone},
         true,
         "Not Available",
         "Open Sound Settings",
         "Plug in a microphone",
         true},
        {PermissionType::microphone, {Reason::noMicrophone}, false, "Not Available", "", "a switch or key", true},
        {PermissionType::accessibility,
         {Reason::accessibilityOff},
         true,
         "Access Required",
         "Turn On Accessibility",
         "Restart apps",
         true},
        {PermissionType::accessibility,
         {Reason::typingRefused},
         true,
         "Access Required",
         "Allow Typing",
         "dialog your desktop shows",
         true},
        {PermissionType::accessibility, {Reason::noXTest}, true, "Not Available", "", "Ctrl+V", false},
        {PermissionType::accessibility, {Reason::waylandSession}, true, "Limited", "", "run under X11", false},
        {PermissionType::accessibility, {Reason::noAccessibilityBus}, true, "Not Available", "", "at-spi2-core", true},
        {PermissionType::accessibility,
         {Reason::waylandSession, Reason::noXTest},
         true,
         "Not Available",
         "",
         "Ctrl+V",
         false},
    };
    const QStringList buttons{QStringLiteral("Open Sound Settings"), QStringLiteral("Turn On Accessibility"),
                              QStringLiteral("Allow Typing")};
    for (const Case& c : cases) {
        PermissionCard card(c.type);
        card.setCanOpenSoundSettings(c.soundSettings);
        card.setCheck({c.reasons});
        card.resize(340, 600);
        card.show();
        QCoreApplication::processEvents();
        SCOPED_TRACE(causes(c.reasons).toStdString());
        EXPECT_EQ(card.statusText()->text(), QString::fromUtf8(c.status));
        EXPECT_FALSE(card.reasonsText()->text().isEmpty());
        const QString steps = card.steps()->steps().join(QLatin1Char('\n'));
        EXPECT_TRUE(steps.contains(QString::fromUtf8(c.aStep))) << steps.toStdString();
        const QString button = QString::fromUtf8(c.button);
        EXPECT_EQ(card.button()->isVisible(), !button.isEmpty());
        if (!button.isEmpty()) {
            EXPECT_EQ(card.button()->text(), button);
            // The card's one fix is drawn as the button to press: filled with the accent, not a plain frame.
            const QImage look = card.button()->grab().toImage();
            const QColor fill = look.pixelColor(4, look.height() / 2);
            const QColor accent = QVColors::accent(card.palette());
            EXPECT_LE(std::abs(fill.red() - accent.red()) + std::abs(fill.green() - accent.green()) +
                          std::abs(fill.blue() - accent.blue()),
                      12)
                << fill.name().toStdString() << " on " << accent.name().toStdString();
            // A push button's size, with air above and below its words, not a tag's.
            EXPECT_GE(card.button()->height(), card.button()->fontMetrics().height() + 10);
        }
        // A step names a button only where that button is there, and sound settings only where they open.
        for (const QString& name : buttons) {
            EXPECT_EQ(steps.contains(name), name == button) << name.toStdString();
        }
        if (!c.soundSettings) {
            EXPECT_FALSE(steps.contains(QStringLiteral("sound settings"))) << steps.toStdString();
        }
        // Accessibility is called required only where the desktop can grant it: elsewhere Quelvox still
        // delivers the words (on the clipboard, or into fewer apps).
        // Where Quelvox cannot type into every app, the card does not promise it does: the cause says what
        // it can do instead.
        EXPECT_EQ(card.descriptionText()->isVisible(), c.described);
        const bool required = c.type == PermissionType::accessibility && QByteArray(c.status) == "Access Required";
        EXPECT_EQ(card.descriptionText()->text().contains(QStringLiteral("Required for the core workflow")), required)
            << card.descriptionText()->text().toStdString();
        // Keys that reach no program reach no X11 program either: not said as a second cause.
        if (c.reasons.contains(Reason::noXTest)) {
            EXPECT_FALSE(card.reasonsText()->text().contains(QStringLiteral("X11")));
        }
    }
}

// A command to type stands on a line of its own in the fixed-width font, as it is typed: no quotation marks
// around it, selectable, and Copy puts exactly it on the clipboard.
TEST_F(PermissionsViewTest, ACommandToTypeIsShownAsTypedAndCopied) {
    const QString command = QStringLiteral("systemctl --user start pipewire pipewire-pulse");
    PermissionCard card(PermissionType::microphone);
    card.setCheck({{Reason::noSoundServer}});
    card.resize(340, 600);
    card.show();
    QCoreApplication::processEvents();
    const QList<TextLabel*> lines = card.steps()->findChildren<TextLabel*>(QStringLiteral("command"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.constFirst()->text(), command);
    EXPECT_TRUE(QFontInfo(lines.constFirst()->font()).fixedPitch());
    EXPECT_TRUE(lines.constFirst()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    for (const TextLabel* step : card.steps()->findChildren<TextLabel*>(QStringLiteral("step"))) {
        EXPECT_FALSE(step->text().contains(command)) << "said twice";
        EXPECT_FALSE(step->text().contains(QChar(0x201C))) << step->text().toStdString();
    }
    auto* copy = card.steps()->findChild<QAbstractButton*>(QStringLiteral("copyCommand"));
    ASSERT_NE(copy, nullptr);
    QGuiApplication::clipboard()->clear();
    click(copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), command);
}

// The accessibility bus of a desktop that starts it switched off: the button switches it on, reads it back
// at once, and the card turns green; nothing else opens.
TEST_F(PermissionsViewTest, TurnOnAccessibilitySwitchesTheBusOn) {
    PrivateAccessibilityBus bus;
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.startAccessibilityBus());
    useSoundServer(true);
    PermissionsView& view = openTab({m_xtest, PrivateAccessibilityBus::kConnection});
    PermissionCard* card = view.card(PermissionType::accessibility);
    // A launcher just started may not answer the first readings on a busy machine.
    ASSERT_TRUE(eventually([&] {
        nextPoll();
        return card->reasonsText()->text() == PermissionAdvice::cause(Reason::accessibilityOff);
    }));
    ASSERT_FALSE(bus.isEnabled());
    // A switch the user turns on: a permission, said as one.
    EXPECT_EQ(card->statusText()->text(), QStringLiteral("Access Required"));
    EXPECT_EQ(card->button()->text(), QStringLiteral("Turn On Accessibility"));
    EXPECT_EQ(view.summary()->titleText()->text(), QStringLiteral("One Permission Missing"));
    EXPECT_EQ(view.summary()->subtitleText()->text(),
              QStringLiteral("Accessibility access is needed to paste text at your cursor."));

    click(card->button());
    EXPECT_EQ(m_turnOns, 1);
    EXPECT_TRUE(bus.isEnabled());
    EXPECT_TRUE(eventually([&] {
        nextPoll();
        return view.accessibilityGranted();
    }));
    EXPECT_EQ(card->statusText()->text(), QStringLiteral("Access Granted"));
    EXPECT_EQ(view.summary()->titleText()->text(), QStringLiteral("All Permissions Granted"));
    EXPECT_EQ(m_soundSettingsOpened, 0);
}

// A hung accessibility bus (its launcher stopped): the tab asks and goes on, the window's event loop runs
// while the answer is awaited, the card keeps what it showed until the question times out, and says so
// then; the bus back, the next look finds it again.
TEST_F(PermissionsViewTest, AHungAccessibilityBusDoesNotHoldUpTheWindow) {
    PrivateAccessibilityBus bus;
    ASSERT_TRUE(bus.isConnected());
    ASSERT_TRUE(bus.startAccessibilityBus());
    useSoundServer(true);
    PermissionsView& view = openTab({m_xtest, PrivateAccessibilityBus::kConnection});
    PermissionCard* card = view.card(PermissionType::accessibility);
    const QString off = PermissionAdvice::cause(Reason::accessibilityOff);
    ASSERT_TRUE(eventually([&] {
        nextPoll();
        return card->reasonsText()->text() == off;
    }));

    bus.freezeAccessibilityBus(true);
    view.refreshPermissions();
    EXPECT_TRUE(view.isReading()) << "the answer was waited for";
    EXPECT_EQ(card->reasonsText()->text(), off);
    bool ranMeanwhile = false;
    QTimer::singleShot(0, &view, [&] { ranMeanwhile = view.isReading(); });
    EXPECT_TRUE(eventually([&] { return !view.isReading(); }));
    EXPECT_TRUE(ranMeanwhile) << "the window waited for the bus";
    EXPECT_EQ(card->reasonsText()->text(), PermissionAdvice::cause(Reason::noAccessibilityBus));

    bus.freezeAccessibilityBus(false);
    EXPECT_TRUE(eventually([&] {
        nextPoll();
        return card->reasonsText()->text() == off;
    }));
}

// A desktop that asks its user before a program may type (GNOME, KDE): the real portal, with a desktop
// whose user said no to the first dictation. The card says so, and its button asks the desktop again,
// in the same run: once allowed, the card turns green and the keys reach the desktop.
TEST_F(PermissionsViewTest, TypingTheDesktopRefusedIsAskedForAgain) {
    PortalSession portal;
    ASSERT_TRUE(portal.isReady()) << portal.problem().toStdString();
    FakePortalBackend& desktop = portal.backend();
    desktop.startResponse = 1;
    QDBusConnection bus = portal.clientBus();
    const std::optional<uint> version = RemoteDesktopSession::offeredVersion(bus);
    ASSERT_TRUE(version.has_value());
    PortalKeySynthesizer keys(bus, m_env->defaults(), *version, PortalKeySynthesizer::isPrintableAscii);
    const auto outcomeOf = [](QFuture<KeySynthesizer::Outcome> future) {
        return eventually([&] { return future.isFinished(); }) ? std::optional(future.result()) : std::nullopt;
    };
    ASSERT_EQ(outcomeOf(keys.typeText(QStringLiteral("a"))), KeySynthesizer::Outcome::unavailable);

    useSoundServer(true);
    PermissionsView& view = openTab({keys, QDBusConnection::sessionBus().name()});
    PermissionCard* card = view.card(PermissionType::accessibility);
    EXPECT_EQ(card->statusText()->text(), QStringLiteral("Access Required"));
    EXPECT_EQ(card->reasonsText()->text(), PermissionAdvice::cause(Reason::typingRefused));
    EXPECT_EQ(card->button()->text(), QStringLiteral("Allow Typing"));
    EXPECT_EQ(view.summary()->titleText()->text(), QStringLiteral("One Permission Missing"));
    // Nothing here turns accessibility on: the problem of it not turning on is not offered.
    EXPECT_FALSE(view.troubleshooting()->shownTitles().contains(QStringLiteral("Accessibility does not turn on")));

    desktop.startResponse = 0;
    click(card->button());
    EXPECT_TRUE(eventually([&] {
        nextPoll();
        return view.accessibilityGranted();
    }));
    EXPECT_EQ(desktop.remoteSessionsCreated, 2) << "asked once more";
    EXPECT_EQ(card->statusText()->text(), QStringLiteral("Access Granted"));
    EXPECT_EQ(outcomeOf(keys.typeText(QStringLiteral("ok"))), KeySynthesizer::Outcome::sent);
    // Every modifier let go of first (nothing tells whether the user holds one), then the two letters.
    EXPECT_EQ(desktop.keys.size(), static_cast<qsizetype>(PortalKeySynthesizer::modifierKeysyms().size()) + 4);
    m_page.reset();  // it reads the keys, which go first
}

// Readings: on showing (with one second look at a missing microphone per tab), then every two seconds
// while shown, none while hidden.
TEST_F(PermissionsViewTest, ReadsWhileShownOnly) {
    useSoundServer(false);
    PermissionsView& view = openTab(sessionDesktop(true));
    EXPECT_EQ(m_microphoneReadings, 2);
    EXPECT_EQ(m_accessibilityReadings, 1);
    EXPECT_TRUE(view.isPolling());

    nextPoll();
    EXPECT_EQ(m_microphoneReadings, 3);
    EXPECT_EQ(m_accessibilityReadings, 2);

    m_page->hide();
    EXPECT_FALSE(view.isPolling());
    for (int i = 0; i < 5; ++i) {
        nextPoll();
    }
    EXPECT_EQ(m_microphoneReadings, 3);
    EXPECT_EQ(m_accessibilityReadings, 2);

    // Shown again: one reading, no second look, and the poll again.
    m_page->show();
    QCoreApplication::processEvents();
    settleReadings(view);
    EXPECT_EQ(m_microphoneReadings, 4);
    EXPECT_TRUE(view.isPolling());

    // A new tab looks twice again.
    m_microphoneReadings = 0;
    openTab(sessionDesktop(true));
    EXPECT_EQ(m_microphoneReadings, 2);

    // A microphone that is there gets no second look.
    useSoundServer(true);
    m_microphoneReadings = 0;
    openTab(sessionDesktop(true));
    EXPECT_EQ(m_microphoneReadings, 1);
}

// "Open Sound Settings" looks again first, and opens the sound settings only when the microphone is
// still missing.
TEST_F(PermissionsViewTest, OpenSoundSettingsOnlyWhileTheMicrophoneIsMissing) {
    useServerWithoutMicrophone();
    PermissionsView& view = openTab(sessionDesktop(true));
    const int readings = m_microphoneReadings;
    click(view.card(PermissionType::microphone)->button());
    settleReadings(view);
    EXPECT_EQ(m_microphoneReadings, readings + 1);
    EXPECT_EQ(m_soundSettingsOpened, 1);

    // A microphone came before the click (the poll has not seen it yet).
    m_hal = AudioHal::create();
    view.requestPermission(PermissionType::microphone);
    settleReadings(view);
    EXPECT_TRUE(view.micPermissionGranted());
    EXPECT_EQ(m_soundSettingsOpened, 1);
}

// Without a sound settings program the card offers none and says where to look instead; where starting one
// fails, the click says so and the button goes, rather than standing under the note that it could not open.
TEST_F(PermissionsViewTest, NoSoundSettingsProgramMeansNoButtonForOne) {
    useServerWithoutMicrophone();
    m_soundSettingsInstalled = false;
    PermissionsView& view = openTab(sessionDesktop(true));
    PermissionCard* card = view.card(PermissionType::microphone);
    EXPECT_FALSE(card->button()->isVisible());
    EXPECT_FALSE(card->steps()->steps().join(QLatin1Char(' ')).contains(QStringLiteral("Open Sound Settings")));
    EXPECT_TRUE(card->noteText()->isHidden());

    m_soundSettingsInstalled = true;
    m_soundSettingsOpen = false;
    PermissionsView& again = openTab(sessionDesktop(true));
    card = again.card(PermissionType::microphone);
    ASSERT_TRUE(card->button()->isVisible());
    click(card->button());
    settleReadings(again);
    EXPECT_EQ(m_soundSettingsOpened, 1);
    EXPECT_TRUE(card->noteText()->isVisible());
    EXPECT_EQ(card->noteText()->text(), PermissionsView::kNoSoundSettings);
    EXPECT_FALSE(card->button()->isVisible()) << "not offered again under the note that it could not open";
    EXPECT_FALSE(card->steps()->steps().join(QLatin1Char(' ')).contains(QStringLiteral("Open Sound Settings")));
}

// The troubleshooting steps hold whatever the cards above show: a button a card shows only while something
// is missing is named with that condition, the sound settings only where a program for them is installed,
// and the words are the user's (no arrows for paths, no codec or "input device").
TEST_F(PermissionsViewTest, TroubleshootingStepsPointAtWhatIsThere) {
    const QStringList cardButtons{QStringLiteral("Turn On Accessibility"), QStringLiteral("Allow Typing"),
                                  QStringLiteral("Open Sound Settings")};
    const QStringList unsaid{QStringLiteral("\u2192"), QStringLiteral("see above"), QStringLiteral("input device"),
                             QStringLiteral("SCO"), QStringLiteral("PulseAudio")};
    for (const bool soundSettings : {true, false}) {
        SCOPED_TRACE(soundSettings ? "sound settings installed" : "no sound settings");
        bool namesSoundSettings = false;
        QString cardText;
        for (const TroubleshootingSection::Problem& problem :
             TroubleshootingSection::problems({QStringLiteral("help@example.org")}, soundSettings)) {
            cardText += problem.title + problem.steps.join(QLatin1Char('\n'));
            for (const QString& step : problem.steps) {
                SCOPED_TRACE(step.toStdString());
                for (const QString& name : cardButtons) {
                    if (step.contains(name)) {
                        EXPECT_TRUE(step.contains(QStringLiteral("shows"))) << "named without its condition";
                    }
                }
                for (const QString& word : unsaid) {
                    EXPECT_FALSE(step.contains(word)) << word.toStdString();
                }
                namesSoundSettings = namesSoundSettings || step.contains(QStringLiteral("sound settings"));
            }
        }
        EXPECT_EQ(namesSoundSettings, soundSettings);
        // One card, one kind of apostrophe: the straight ones some titles and steps were written with are
        // not set beside curly ones.
        EXPECT_FALSE(cardText.contains(QLatin1Char('\'')) && cardText.contains(QChar(0x2019)))
            << cardText.toStdString();
    }

    // The tab builds its list for the desktop it runs on.
    useServerWithoutMicrophone();
    m_soundSettingsInstalled = false;
    PermissionsView& view = openTab(sessionDesktop(true));
    QStringList shown;
    for (const NumberedSteps* steps : view.troubleshooting()->findChildren<NumberedSteps*>()) {
        shown << steps->steps();
    }
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.join(QLatin1Char('\n')).contains(QStringLiteral("sound settings")));
}

// Help's troubleshooting row on the Advanced tab opens this tab and brings its troubleshooting steps into
// view.
TEST_F(PermissionsViewTest, HelpOnTheAdvancedTabShowsTheTroubleshooting) {
    useSoundServer(true);
    openTab(sessionDesktop(true));
    SettingsView& page = *m_page;
    page.resize(760, 600);  // shorter than the tab: the steps are below the fold
    page.showTab(SettingsTab::advanced);
    QCoreApplication::processEvents();
    QSignalSpy scrolled(&page, &SettingsView::scrolledToSection);
    auto* show = page.findChild<QPushButton*>(QStringLiteral("showTroubleshooting"));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->text(), QStringLiteral("Show"));
    click(show);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.selectedTab(), SettingsTab::permissions);
    m_env->clock().advance(SettingsView::kScrollDelay);
    ASSERT_EQ(scrolled.size(), 1);
    EXPECT_EQ(scrolled.first().first().toString(), QStringLiteral("troubleshooting"));
    QWidget* section = page.section(QStringLiteral("troubleshooting"));
    ASSERT_NE(section, nullptr);
    // At the top, or as near as the end of the page lets it come: its heading is in view.
    const auto top = [&] { return section->mapTo(page.scrollArea()->viewport(), QPoint(0, 0)).y(); };
    EXPECT_TRUE(eventually([&] {
        const QScrollBar* bar = page.scrollArea()->verticalScrollBar();
        return bar->value() > 0 && top() >= 0 && (top() == 0 || bar->value() == bar->maximum()) &&
               top() < page.scrollArea()->viewport()->height();
    })) << "at "
        << top();
}

// A restart from "Check Permissions Again" asks first; "Restart" relaunches once, "Cancel" nothing; a copy
// that cannot start says so and this one keeps running.
TEST_F(PermissionsViewTest, RestartAsksThenRelaunchesOnce) {
    useSoundServer(true);
    for (const char* answer : {"Cancel", "Restart"}) {
        PermissionsView& view = openTab(sessionDesktop(true));
        m_relauncher.calls = 0;
        click(view.troubleshooting()->restartButton());
        ConfirmationSheet* alert = openAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), QStringLiteral("Restart Quelvox?"));
        EXPECT_EQ(alert->message(),
                  QStringLiteral("Linux keeps no per-app permissions to revoke. Quelvox will restart and check "
                                 "Microphone and Accessibility access afresh."));
        ASSERT_TRUE(answerAlert(QString::fromUtf8(answer)));
        EXPECT_EQ(m_relauncher.calls, QLatin1String(answer) == QLatin1String("Restart") ? 1 : 0) << answer;
        EXPECT_EQ(openAlert(), nullptr);
    }

    m_relauncher.refuse = true;
    PermissionsView& view = openTab(sessionDesktop(true));
    click(view.troubleshooting()->restartButton());
    ASSERT_TRUE(answerAlert(QStringLiteral("Restart")));
    ConfirmationSheet* notice = openAlert();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->message(), QStringLiteral("Quelvox could not restart itself."));
    EXPECT_EQ(m_quits, 0);
    notice->button(QStringLiteral("OK"))->click();
}

// "Still stuck?" always says where to send the details: the support address when the build has one, else
// the feedback form when it can send, else the web site, else where Quelvox came from. "Re-run" sends the
// window back to the setup wizard.
TEST_F(PermissionsViewTest, TroubleshootingSupportStepAndRerun) {
    using Contact = TroubleshootingSection::SupportContact;
    const std::pair<Contact, const char*> cases[] = {
        {{QStringLiteral("help@example.org"), true, QStringLiteral("https://example.org")},
         "Email help@example.org with a description of the issue"},
        {{QString(), true, QStringLiteral("https://example.org")},
         "Describe the issue in Send Feedback: click the tray icon, then \u201cSend Feedback\u201d"},
        {{QString(), false, QStringLiteral("https://example.org")}, "Report the issue at https://example.org"},
        {{QString(), false, QString()},
         "Report the issue where you got Quelvox: the bug tracker of your distribution or of the project"},
    };
    for (const auto& [contact, where] : cases) {
        const QStringList stuck = TroubleshootingSection::problems(contact, true).constLast().steps;
        ASSERT_EQ(stuck.size(), 2);
        EXPECT_EQ(stuck.constFirst(), QString::fromUtf8(where));
        EXPECT_EQ(stuck.constLast(), QStringLiteral("Include your Linux distribution and version and the app version "
                                                    "(Settings \u203a About)"));
    }

    // An address in a step is a link to it; words without one stay plain.
    const std::pair<const char*, const char*> linked[] = {
        {"Email help@example.org with a description of the issue",
         "Email <a href=\"mailto:help@example.org\">help@example.org</a> with a description of the issue"},
        {"Report the issue at https://example.org.",
         "Report the issue at <a href=\"https://example.org\">https://example.org</a>."},
        {"Check the <b> key & Ctrl+V", ""},
    };
    for (const auto& [words, html] : linked) {
        EXPECT_EQ(NumberedSteps::linkedText(QString::fromUtf8(words)), QString::fromUtf8(html)) << words;
    }

    useSoundServer(true);
    m_env->defaults().setBool(QStringLiteral("hasCompletedOnboarding"), true);
    PermissionsView& view = openTab(sessionDesktop(true), QStringLiteral("help@example.org"));
    const TextLabel* mail = nullptr;
    for (const TextLabel* step : view.troubleshooting()->findChildren<TextLabel*>(QStringLiteral("step"))) {
        if (step->text().contains(QStringLiteral("mailto:"))) {
            mail = step;
        }
    }
    ASSERT_NE(mail, nullptr) << "the support address is a link";
    {
        // Opened as every link of the app is, which tells the user when nothing opens it.
        OpenedUrls opened;
        Q_EMIT const_cast<TextLabel*>(mail)->linkActivated(QStringLiteral("mailto:help@example.org"));
        EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("mailto:help@example.org"))});
    }
    EXPECT_TRUE(mail->isVisible());
    click(view.troubleshooting()->rerunButton());
    EXPECT_FALSE(m_env->defaults().boolValue(QStringLiteral("hasCompletedOnboarding"), true));
}
