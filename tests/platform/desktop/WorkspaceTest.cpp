#include "platform/desktop/Workspace.h"

#include "support/Eventually.h"
#include "support/FakeFileManager.h"
#include "support/LogCapture.h"
#include "support/OpenedUrls.h"
#include "support/ScopedEnvironmentVariable.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// The wake signal taken from logind, with a stand-in logind on the session's private bus: the real
// system bus is not ours to make sleep.

namespace {

class FakeLogind {
public:
    FakeLogind() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind"))) {
        m_registered = m_bus.registerService(QStringLiteral("org.freedesktop.login1"));
    }
    ~FakeLogind() {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
    }
    bool registered() const { return m_registered; }
    void prepareForSleep(bool goingToSleep) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << goingToSleep;
        m_bus.send(signal);
    }

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

TEST(WorkspaceTest, OnlyTheEndOfASleepIsAWake) {
    FakeLogind logind;
    ASSERT_TRUE(logind.registered());
    Workspace workspace(QDBusConnection::sessionBus());
    ASSERT_TRUE(workspace.isWatchingSleep());
    int wakes = 0;
    QObject::connect(&workspace, &Workspace::didWake, [&wakes] { ++wakes; });

    logind.prepareForSleep(true);
    logind.prepareForSleep(false);
    ASSERT_TRUE(eventually([&] { return wakes >= 1; }));
    // The going-to-sleep signal arrived first and woke nothing.
    EXPECT_FALSE(eventually([&] { return wakes > 1; }, std::chrono::milliseconds(300)));
}

TEST(WorkspaceTest, WithoutABusNothingIsWatched) {
    Workspace workspace(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_FALSE(workspace.isWatchingSleep());
}

}  // namespace

// Revealing a file and opening addresses, against a stand-in file manager on the session bus and
// URL handlers of our own in place of the desktop's.

namespace {

// Stands in for the desktop's handler of a scheme while it lives.

}  // namespace

TEST(WorkspaceTest, RevealShowsTheFileInTheFileManagerOrOpensItsFolder) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("model with space.bin"));
    QFile(path).open(QIODevice::WriteOnly);
    const QUrl fileUrl = QUrl::fromLocalFile(path);
    const QUrl folderUrl = QUrl::fromLocalFile(folder.path());

    {
        SCOPED_TRACE("a file manager answers: the file is shown selected, and no folder opens");
        FakeFileManager fileManager(false);
        ASSERT_TRUE(fileManager.registered());
        OpenedUrls folders({QStringLiteral("file")});
        Workspace::revealFile(path);
        ASSERT_TRUE(eventually([&] { return !fileManager.shown().isEmpty(); }));
        EXPECT_EQ(fileManager.shown().first(), QStringList{fileUrl.toString(QUrl::FullyEncoded)});
        EXPECT_TRUE(folders.urls.isEmpty());
    }
    {
        SCOPED_TRACE("the file manager refuses: the folder opens instead");
        FakeFileManager fileManager(true);
        ASSERT_TRUE(fileManager.registered());
        OpenedUrls folders({QStringLiteral("file")});
        Workspace::revealFile(path);
        ASSERT_TRUE(eventually([&] { return !folders.urls.isEmpty(); }));
        EXPECT_EQ(folders.urls, QList<QUrl>{folderUrl});
    }
    {
        SCOPED_TRACE("no session bus: the folder opens");
        OpenedUrls folders({QStringLiteral("file")});
        Workspace::revealFile(path, QDBusConnection(QStringLiteral("not-connected")));
        EXPECT_EQ(folders.urls, QList<QUrl>{folderUrl});
    }
}

TEST(WorkspaceTest, OpenUrlHandsValidAddressesToTheirHandlerOnly) {
    OpenedUrls browser({QStringLiteral("https")});
    int notOpened = 0;
    const auto count = [&notOpened] { ++notOpened; };
    Workspace::openUrl(QUrl(QStringLiteral("https://packages.debian.org/bookworm/pocketsphinx-en-us")), count);
    EXPECT_EQ(notOpened, 0);
    Workspace::openUrl(QUrl(), count);
    Workspace::openUrl(QUrl(QStringLiteral("no scheme at all")), count);
    EXPECT_EQ(notOpened, 2);
    EXPECT_EQ(browser.urls,
              QList<QUrl>{QUrl(QStringLiteral("https://packages.debian.org/bookworm/pocketsphinx-en-us"))});
}

// An address that nothing opens is told to the caller once: when no program to open it is found at all
// (the search of Qt, on a PATH without one), and when xdg-open runs and answers that it found no handler or
// that the handler failed. One it opens is not. xdg-open is a stand-in here, the desktop's own being no
// part of the test session: a script that answers as xdg-open does (3: no handler, 4: the handler failed).
TEST(WorkspaceTest, AnAddressNothingOpensIsToldOnce) {
    QTemporaryDir bin;
    const ScopedEnvironmentVariable path("PATH", QFile::encodeName(bin.path()));
    const ScopedEnvironmentVariable browser("BROWSER", std::nullopt);
    const ScopedEnvironmentVariable defaultBrowser("DEFAULT_BROWSER", std::nullopt);
    struct Case {
        const char* name;
        std::optional<int> xdgOpenAnswer;  // none: no xdg-open
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"no opener at all", std::nullopt, "https://quelvox.example/privacy", false},
        {"no opener at all, a mail", std::nullopt, "mailto:help@quelvox.example?subject=Support%20Request", false},
        {"xdg-open finds no handler", 3, "https://quelvox.example/privacy", false},
        {"xdg-open's handler fails", 4, "mailto:help@quelvox.example", false},
        {"xdg-open opens it", 0, "https://quelvox.example", true},
    };
    const QString xdgOpen = bin.filePath(QStringLiteral("xdg-open"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(xdgOpen);
        if (c.xdgOpenAnswer) {
            QFile script(xdgOpen);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\nexit %1\n").arg(*c.xdgOpenAnswer).toUtf8());
            script.close();
            ASSERT_TRUE(
                script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        const LogCapture log("com.quelvox.app.Workspace");
        int told = 0;
        Workspace::openUrl(QUrl(QString::fromLatin1(c.address)), [&told] { ++told; });
        if (c.opened) {
            ASSERT_TRUE(eventually([&] { return log.contains(QStringLiteral("xdg-open took")); }));
            QCoreApplication::processEvents();
            EXPECT_EQ(told, 0);
        } else {
            ASSERT_TRUE(eventually([&] { return told > 0; }));
            QCoreApplication::processEvents();
            EXPECT_EQ(told, 1);
        }
    }
}
