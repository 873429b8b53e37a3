/*
 * Sends requests to the dictionary service over the session bus and follows each one from its
 * D-Bus reply to the notification that asks for the sheet. The reply comes first and the sheet
 * only once the fake clock has passed kSheetSettle, so tests check the answer, call settle() and
 * then look at the recorded sheets and the window count. The launcher entry tests need no bus:
 * they install into a temporary home and compare the files written there.
 */
#include "insertion/DictionaryServiceProvider.h"

#include "core/AppNotifications.h"
#include "platform/base/NotificationCenter.h"
#include "platform/desktop/DesktopLauncherEntry.h"
#include "platform/desktop/x11/X11Pasteboard.h"
#include "support/Eventually.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/Xclip.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Adding selected text to the dictionary from other programs, over the session bus as they call it:
// the provider serves in this process, the calls come from a connection of their own.

namespace {

class DictionaryServiceProviderTest : public ::testing::Test {
protected:
    // The caller gets a named connection of its own instead of the shared session connection, so
    // its requests really cross the bus. A notification that carries no text is recorded as "<not
    // text>", which makes it fail a comparison rather than vanish.
    DictionaryServiceProviderTest()
        : provider({center, pasteboard, [this] { ++windowShown; }, clock}),
          caller(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dictionary-caller"))) {
        center.addObserver(AppNotifications::showDictionarySheet, nullptr, [this](const Notification& notification) {
            sheets << AppNotifications::dictionarySheetText(notification).value_or(QStringLiteral("<not text>"));
        });
    }
    // Registered here and not in the constructor, because ASSERT needs a function it can return
    // from; a failure in SetUp also keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(provider.registerService()); }
    ~DictionaryServiceProviderTest() override {
        // The next test registers the same service name, so it is given up here.
        provider.unregisterService();
        QDBusConnection::disconnectFromBus(QStringLiteral("dictionary-caller"));
    }

    // Calls as another program would, and waits for the answer.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            DictionaryServiceProvider::kServiceName, DictionaryServiceProvider::kObjectPath, interface, method);
        message.setArguments(arguments);
        // The provider answers from this same process, so a blocking call would stop it from ever
        // replying; the call is sent asynchronously and polled instead.
        QDBusPendingCall pending = caller.asyncCall(message);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. After a
        // timeout reply() yields an invalid message, which is neither a reply nor an error, so the
        // callers' type checks fail too.
        EXPECT_TRUE(eventually([&] { return pending.isFinished(); })) << "no answer to " << method.toStdString();
        return pending.reply();
    }
    // Lets the sheet that requests ask for open.
    void settle() {
        // The clock moves first so that the delayed work falls due; the flush then runs what was
        // queued.
        clock.advance(DictionaryServiceProvider::kSheetSettle);
        FakeClock::flushQueuedWork();
    }
    QDBusMessage addToDictionary(const QString& text) {
        return call(QStringLiteral("com.quelvox.app.Dictionary"), QStringLiteral("AddToDictionary"), {text});
    }

    // Members are built in this order: the clock, the center and the pasteboard must exist before
    // the provider is given them.
    FakeClock clock;
    NotificationCenter center;
    X11Pasteboard pasteboard;
    DictionaryServiceProvider provider;
    QDBusConnection caller;
    QStringList sheets;
    int windowShown = 0;
};

TEST_F(DictionaryServiceProviderTest, AddsTheTrimmedTextOrSaysWhyNot) {
    struct Case {
        QString text;
        std::optional<QString> sheet;  // nothing: refused
        QString error;
    };
    // Trimming touches the ends only, so the line break inside the second text stays. The last two
    // cases sit on either side of the length limit: 4096 characters are taken, 4097 refused.
    const Case cases[] = {
        {QStringLiteral("  kubectl \n"), QStringLiteral("kubectl"), {}},
        {QStringLiteral("\tline one\nline two  "), QStringLiteral("line one\nline two"), {}},
        {QStringLiteral(" \n\t "), std::nullopt, DictionaryServiceProvider::kNoTextSelectedError},
        {QString(), std::nullopt, DictionaryServiceProvider::kNoTextSelectedError},
        {QString(4096, QLatin1Char('w')), QString(4096, QLatin1Char('w')), {}},
        {QString(4097, QLatin1Char('w')), std::nullopt, DictionaryServiceProvider::kTextTooLongError},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        sheets.clear();
        windowShown = 0;
        const QDBusMessage reply = addToDictionary(c.text);
        if (c.sheet) {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
            settle();
            // Comparing the whole list also catches a second sheet for the same request.
            EXPECT_EQ(sheets, QStringList{*c.sheet});
            EXPECT_EQ(windowShown, 1);
        } else {
            EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
            EXPECT_EQ(reply.errorName(), c.error);
            EXPECT_TRUE(sheets.isEmpty());
            EXPECT_EQ(windowShown, 0);  // the application stays where it was
        }
    }
    EXPECT_EQ(addToDictionary(QStringLiteral(" ")).errorMessage(), QStringLiteral("No text was selected."));
    // The capture was running while "kubectl" was accepted, so this shows that the user's words
    // stay out of the log.
    EXPECT_FALSE(log.everything().contains(QStringLiteral("kubectl")));
}

// Another program may call in a burst. Every call is answered at once, from the first to the last; a
// few a second are taken, the rest refused as busy, and the burst opens one sheet, with the text of
// the last call taken.
TEST_F(DictionaryServiceProviderTest, ABurstIsAnsweredAtOnceAndOpensOneSheet) {
    constexpr int kCalls = 2000;
    std::vector<QDBusPendingCall> pending;
    pending.reserve(kCalls);
    for (int i = 0; i < kCalls; ++i) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(DictionaryServiceProvider::kServiceName, DictionaryServiceProvider::kObjectPath,
                                           QStringLiteral("com.quelvox.app.Dictionary"), QStringLiteral("AddToDictionary"));
        // Numbered texts let the sheet be matched to the call that asked for it.
        message.setArguments({QStringLiteral("word %1").arg(i)});
        pending.push_back(caller.asyncCall(message));
    }
    ASSERT_TRUE(eventually(
        [&] { return std::all_of(pending.begin(), pending.end(), [](const QDBusPendingCall& p) { return p.isFinished(); }); },
        std::chrono::seconds(60)));
    // The bus keeps one sender's order, but the sending side may put calls made in a burst on the wire
    // in another order than they were made: which calls are taken is whichever came first.
    QStringList taken;
    int busy = 0;
    for (int i = 0; i < kCalls; ++i) {
        const QDBusMessage reply = pending[static_cast<std::size_t>(i)].reply();
        if (reply.type() == QDBusMessage::ReplyMessage) {
            taken << QStringLiteral("word %1").arg(i);
        } else if (reply.errorName() == DictionaryServiceProvider::kBusyError) {
            ++busy;
        }
    }
    // The fake clock stands still during the burst, so all the calls fall into the same second
    // however long the bus takes.
    EXPECT_EQ(taken.size(), DictionaryServiceProvider::kMaxRequestsPerSecond);
    // Taken and busy must add up to all 2000 calls; a reply lost or refused with another error
    // would break the sum.
    EXPECT_EQ(busy, kCalls - taken.size());
    EXPECT_TRUE(sheets.isEmpty());  // every answer went out before any window moved
    settle();
    // Must stop the test on failure, since first() below needs a non-empty list.
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_TRUE(taken.contains(sheets.first())) << sheets.first().toStdString();  // never a refused one
    EXPECT_EQ(windowShown, 1);

    // A second later the next request is taken again.
    clock.advanceSeconds(1.0);
    EXPECT_EQ(addToDictionary(QStringLiteral("later")).type(), QDBusMessage::ReplyMessage);
    settle();
    EXPECT_EQ(sheets.last(), QStringLiteral("later"));
}

TEST_F(DictionaryServiceProviderTest, TheLauncherActionTakesTheCurrentSelection) {
    const auto activateAction = [&] {
        return call(QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"),
                    {DesktopLauncherEntry::kAddSelectionAction, QVariantList(), QVariantMap()});
    };
    {
        // The owner lives only in this block, so the primary selection is released before the
        // blank one is offered.
        XclipOwner selection(" selected words\n", QStringLiteral("UTF8_STRING"), QStringLiteral("primary"));
        EXPECT_EQ(activateAction().type(), QDBusMessage::ReplyMessage);
        // The selection may be read after the action has been answered, so one settle() could come
        // too early; each poll settles again.
        ASSERT_TRUE(eventually([&] {
            settle();
            return !sheets.isEmpty();
        }));
        EXPECT_EQ(sheets, QStringList{QStringLiteral("selected words")});
    }
    {
        XclipOwner blank("   ", QStringLiteral("UTF8_STRING"), QStringLiteral("primary"));
        const LogCapture refusals;
        activateAction();
        ASSERT_TRUE(eventually([&] {
            settle();
            // A wrongly opened second sheet ends the wait as well, leaving the comparison below to
            // report it.
            return refusals.contains(QStringLiteral("Launcher action without a usable selection")) || sheets.size() > 1;
        })) << "the blank selection was never read";
        settle();
        EXPECT_EQ(sheets, QStringList{QStringLiteral("selected words")}) << "a sheet for a blank selection";
    }
    // The selection accepted above has already shown the window, so counting starts again for the
    // plain activation.
    windowShown = 0;
    call(QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"), {QVariantMap()});
    EXPECT_EQ(windowShown, 1);
}

TEST(DesktopLauncherEntryTest, WritesAnActivatableEntryWithItsActionOnce) {
    QTemporaryDir home;
    // A space and a double quote in the path force both files to quote it, each by its own rules.
    const QString program = QStringLiteral("/opt/Quelvox Apps/bin/quel\"vox");
    DesktopLauncherEntry entry(home.path(), program);
    ASSERT_TRUE(entry.install());
    QFile desktop(entry.desktopFilePath());
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(desktop.readAll());
    // The Exec path is quoted because of its space. The quote inside it gets a backslash for the
    // quoting, and that backslash is doubled because desktop entry strings have escapes of their
    // own, giving two in the file.
    for (const char* line : {"DBusActivatable=true", "Actions=add-to-dictionary;", "[Desktop Action add-to-dictionary]",
                             "Name=Add Selection to Dictionary", R"(Exec="/opt/Quelvox Apps/bin/quel\\"vox")",
                             R"(Exec="/opt/Quelvox Apps/bin/quel\\"vox" --add-selection-to-dictionary)"}) {
        EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(QString::fromUtf8(line))) << line;
    }
    QFile service(entry.serviceFilePath());
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    // The service file wraps the path in single quotes, so the double quote inside stands
    // unescaped.
    EXPECT_EQ(service.readAll(),
              QByteArray("[D-BUS Service]\nName=com.quelvox.app\nExec='/opt/Quelvox Apps/bin/quel\"vox'\n"));
    EXPECT_TRUE(entry.desktopFilePath().endsWith(QStringLiteral("/applications/com.quelvox.app.desktop")));
    EXPECT_TRUE(entry.serviceFilePath().endsWith(QStringLiteral("/dbus-1/services/com.quelvox.app.service")));

    // Unchanged content is not written again.
    const QDateTime written = QFileInfo(entry.desktopFilePath()).lastModified();
    QFile::setPermissions(entry.desktopFilePath(), QFileDevice::ReadOwner);
    EXPECT_TRUE(entry.install());
    // The timestamp would also give away a file replaced by a new one with the same content.
    EXPECT_EQ(QFileInfo(entry.desktopFilePath()).lastModified(), written);
}

// The icon the entry names is in the user's hicolor theme, where launchers and panels look for it.
TEST(DesktopLauncherEntryTest, PutsTheIconItNamesInTheIconTheme) {
    QTemporaryDir home;
    DesktopLauncherEntry entry(home.path(), QStringLiteral("/usr/bin/quelvox"));
    // The SVG is handed over as bytes, the PNGs as a function that draws the size it is asked for.
    const DesktopLauncherEntry::Icon icon{"<svg/>", [](int size) {
                                              QImage image(size, size, QImage::Format_ARGB32);
                                              image.fill(Qt::blue);
                                              return image;
                                          }};
    ASSERT_TRUE(entry.install(icon));
    QFile scalable(home.filePath(QStringLiteral("icons/hicolor/scalable/apps/com.quelvox.app.svg")));
    ASSERT_TRUE(scalable.open(QIODevice::ReadOnly));
    EXPECT_EQ(scalable.readAll(), QByteArray("<svg/>"));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage image(home.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/com.quelvox.app.png").arg(size)));
        // A missing or unreadable file loads as a null image of size 0 x 0, so this checks
        // existence and size together.
        EXPECT_EQ(image.size(), QSize(size, size)) << size;
    }
    QFile desktop(entry.desktopFilePath());
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    // The line breaks on both sides make this a whole-line match: the bare theme name, with no
    // path or extension.
    EXPECT_TRUE(desktop.readAll().contains("\nIcon=com.quelvox.app\n"));

    // An icon file that cannot be written is reported.
    QFile::remove(entry.iconFilePath(48));
    // The PNG is removed first because mkpath cannot create a directory where a file stands. With
    // a directory inside it, the icon's path can be neither opened for writing nor replaced by a
    // renamed file.
    ASSERT_TRUE(QDir().mkpath(entry.iconFilePath(48) + QStringLiteral("/inside")));
    EXPECT_FALSE(entry.install(icon));
}

}  // namespace
