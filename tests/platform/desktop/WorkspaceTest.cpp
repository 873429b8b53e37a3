#include "platform/desktop/Workspace.h"

#include "support/Eventually.h"
#include "support/FakeFileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    explicit UrlRecorder(const QString& scheme) : m_scheme(scheme) {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }

private:
    QString m_scheme;
};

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
        UrlRecorder folders(QStringLiteral("file"));
        Workspace::revealFile(path);
        ASSERT_TRUE(eventually([&] { return !fileManager.shown().isEmpty(); }));
        EXPECT_EQ(fileManager.shown().first(), QStringList{fileUrl.toString(QUrl::FullyEncoded)});
        EXPECT_TRUE(folders.opened.isEmpty());
    }
    {
        SCOPED_TRACE("the file manager refuses: the folder opens instead");
        FakeFileManager fileManager(true);
        ASSERT_TRUE(fileManager.registered());
        UrlRecorder folders(QStringLiteral("file"));
        Workspace::revealFile(path);
        ASSERT_TRUE(eventually([&] { return !folders.opened.isEmpty(); }));
        EXPECT_EQ(folders.opened, QList<QUrl>{folderUrl});
    }
    {
        SCOPED_TRACE("no session bus: the folder opens");
        UrlRecorder folders(QStringLiteral("file"));
        Workspace::revealFile(path, QDBusConnection(QStringLiteral("not-connected")));
        EXPECT_EQ(folders.opened, QList<QUrl>{folderUrl});
    }
}

TEST(WorkspaceTest, OpenUrlHandsValidAddressesToTheirHandlerOnly) {
    UrlRecorder browser(QStringLiteral("https"));
    EXPECT_TRUE(Workspace::openUrl(QUrl(QStringLiteral("https://packages.debian.org/bookworm/pocketsphinx-en-us"))));
    EXPECT_FALSE(Workspace::openUrl(QUrl()));
    EXPECT_FALSE(Workspace::openUrl(QUrl(QStringLiteral("no scheme at all"))));
    EXPECT_EQ(browser.opened,
              QList<QUrl>{QUrl(QStringLiteral("https://packages.debian.org/bookworm/pocketsphinx-en-us"))});
}

#include "WorkspaceTest.moc"
