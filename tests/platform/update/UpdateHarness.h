#pragma once

#include "platform/base/UserDefaults.h"
#include "platform/update/FeedUpdateFramework.h"
#include "platform/update/UpdaterDelegate.h"
#include "support/Ed25519TestKey.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingUpdateDriver.h"
#include "support/ZipFixture.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The updater's outcomes as the application would hear them: "found 2", "not found", "aborted:
// <description>", "will install 2".
class RecordingDelegate final : public UpdaterDelegate {
public:
    bool willInstallUpdateOnQuit(const UpdateItem& item, std::function<void()> installNow) override {
        events << QStringLiteral("will install ") + item.version;
        install = std::move(installNow);
        return true;
    }
    void didFindValidUpdate(const UpdateItem& item) override { events << QStringLiteral("found ") + item.version; }
    void didNotFindUpdate() override { events << QStringLiteral("not found"); }
    void didAbortWithError(const UpdateError& error) override {
        events << QStringLiteral("aborted: ") + error.description;
    }

    QStringList events;
    std::function<void()> install;
};

// Everything the feed updater works with, real where it can be: an HTTPS server on 127.0.0.1 and one
// on 127.0.0.2 (another host), with a throwaway authority the updater's TLS settings trust; a fresh
// network manager; settings and a cache in a temporary folder; a managed copy of version 1 whose
// program is a script that notes its start; Ed25519 keys made here. Time is a fake clock; the windows
// are a recording driver.
class UpdateHarness {
public:
    static inline const QString kArchivePath = QStringLiteral("/quelvox-2.zip");

    UpdateHarness();
    ~UpdateHarness();

    // The release a test offers: version 2, made as `entries` (the whole program by default).
    struct Release {
        QString version = QStringLiteral("2");
        QString stated = QStringLiteral("2");  // what the archive's version file says
        QList<ZipFixture::Entry> extraEntries;
        QString link = QStringLiteral("https://quelvox.example/releases/2");
    };

    // A program that writes the relaunch marker it was started with next to its version folder.
    static QByteArray startRecordingScript();
    // The zip of a version folder: bin/quelvox, share/quelvox/version, and `extra`.
    QByteArray archive(const QString& stated, const QList<ZipFixture::Entry>& extra = {}) const;
    // The feed with one item for `bytes` signed by `signer` at `url`, served at /appcast.xml.
    void offer(const QByteArray& bytes, const QUrl& url, const Ed25519TestKey& signer, const Release& release);
    // The whole release: its archive (returned) on the server and its item in the feed.
    QByteArray offer(const Release& release);
    QByteArray offer() { return offer(Release()); }
    // A feed of the given items' XML.
    void serveFeed(const QByteArray& items, const QByteArray& channelLink = "https://quelvox.example/download");
    QByteArray item(const QString& version, const QUrl& url, qint64 length, const QByteArray& signature,
                    const QString& link = {}) const;

    // The updater, started; `adjust` changes its environment first.
    FeedUpdateFramework& start(const std::function<void(FeedUpdateFramework::Environment&)>& adjust = {});
    FeedUpdateFramework::Environment environment();
    // Runs the event loop until the updater is free again.
    bool waitUntilIdle();
    // An interactive check, run to its end.
    bool checkAndWait();

    QString root() const { return m_home.filePath(QStringLiteral("opt/quelvox")); }
    QString program() const { return root() + QStringLiteral("/versions/1/bin/quelvox"); }
    QString cacheFolder() const { return m_home.filePath(QStringLiteral("cache/updates")); }
    // Where `current` leads, relative to the root ("versions/1").
    QString current() const;
    // The names in the versions folder, sorted.
    QStringList versions() const;
    QStringList cacheEntries() const;
    // The marker the script of `version` was started with; empty while it has not run.
    QByteArray startedMarker(const QString& version) const;

    LoopbackHttpServer& server() { return m_server; }
    LoopbackHttpServer& otherHost() { return m_otherHost; }
    FakeClock& clock() { return m_clock; }
    UserDefaults& defaults() { return m_defaults; }
    RecordingUpdateDriver& driver() { return m_driver; }
    RecordingDelegate& delegate() { return m_delegate; }
    const Ed25519TestKey& key() const { return m_key; }
    FeedUpdateFramework& framework() { return *m_framework; }
    int quits() const { return m_quits; }

private:
    QTemporaryDir m_home;
    LoopbackHttpServer m_server;
    LoopbackHttpServer m_otherHost;
    QNetworkAccessManager m_network;
    FakeClock m_clock;
    UserDefaults m_defaults;
    RecordingUpdateDriver m_driver;
    RecordingDelegate m_delegate;
    Ed25519TestKey m_key;
    std::unique_ptr<FeedUpdateFramework> m_framework;
    int m_quits = 0;
};
