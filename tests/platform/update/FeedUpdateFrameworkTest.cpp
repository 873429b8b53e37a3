/*
 * Drives a FeedUpdateFramework built by UpdateHarness through whole checks and compares what three
 * observers saw: the delegate's events, the driver's window events and the requests that reached
 * the loopback servers. A test arranges the feed, the defaults and the driver's answers, calls
 * start() to build the framework, and then waits until canCheckForUpdates() is true again. Time
 * comes from the harness's fake clock while the network traffic is real, so the schedule tests
 * step the clock to the second and then poll for the outcome.
 */
#include "UpdateHarness.h"
#include "support/Eventually.h"
#include "support/LogCapture.h"
#include "support/OpenedUrls.h"
#include "support/TestCertificates.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

// The feed updater's checks against real HTTPS servers: what a silent check tells the application,
// which feeds it refuses, when the scheduled check runs, and what a copy that cannot update itself
// offers instead.

namespace {

using Found = RecordingUpdateDriver::Found;

// The harness builds no framework until start(), so a test calls h.start() before it touches
// h.framework() or checkSilently().
class FeedUpdateFrameworkTest : public ::testing::Test {
protected:
    // A silent check, run to its end.
    void checkSilently() {
        // The call returns while the check is still running, so the wait belongs to it. A failed
        // ASSERT here leaves only this helper, not the test that called it.
        h.framework().checkForUpdateInformation();
        ASSERT_TRUE(h.waitUntilIdle());
    }

    // GoogleTest makes a new fixture object for each test, so servers, defaults, clock and
    // recorded events start fresh.
    UpdateHarness h;
};

TEST_F(FeedUpdateFrameworkTest, ASilentCheckReportsTheNewestReleaseAndDownloadsNothing) {
    // The signatures are 64 filler bytes and nothing is served at the archive path. The check
    // still reports version 3, because an archive's signature matters only once the archive is
    // fetched.
    h.serveFeed(h.item(QStringLiteral("2"), h.server().url(UpdateHarness::kArchivePath), 10, QByteArray(64, 'x')) +
                h.item(QStringLiteral("3"), h.server().url(UpdateHarness::kArchivePath), 10, QByteArray(64, 'x')));
    h.start();
    EXPECT_TRUE(h.framework().canCheckForUpdates());
    h.framework().checkForUpdateInformation();
    // The answer has not been waited for yet, so this line sees the updater between the request
    // and its result.
    EXPECT_FALSE(h.framework().canCheckForUpdates()) << "busy while the check runs";
    ASSERT_TRUE(h.waitUntilIdle());

    EXPECT_EQ(h.delegate().events, QStringList{QStringLiteral("found 3")});
    EXPECT_TRUE(h.driver().events.isEmpty()) << "a silent check opens no window";
    EXPECT_TRUE(h.server().requestsTo(UpdateHarness::kArchivePath).isEmpty());
    // The test never advances the fake clock, so the stored date can be compared for equality
    // instead of within a tolerance.
    EXPECT_EQ(h.defaults().date(FeedUpdateFramework::kLastCheckDateKey), h.clock().wallNow());
}

TEST_F(FeedUpdateFrameworkTest, AFeedFollowsRedirectsOnlyWithinItsOwnServer) {
    h.serveFeed(h.item(QStringLiteral("2"), h.server().url(UpdateHarness::kArchivePath), 10, QByteArray(64, 'x')));
    // The redirect target is a bare path, so it stays on the same host and port; the row "moved to
    // another host" further down is the opposite case.
    h.server().redirect(QStringLiteral("/old-appcast.xml"), "/appcast.xml", 301);
    // Replaces the /appcast.xml address that the harness's constructor stored, so that the check
    // begins at the redirecting path.
    h.defaults().setString(FeedUpdateFramework::kFeedUrlKey,
                           h.server().url(QStringLiteral("/old-appcast.xml")).toString());
    h.start();
    checkSilently();
    EXPECT_EQ(h.delegate().events, QStringList{QStringLiteral("found 2")});
}

// A plain TEST, because every row builds its own harness. With a shared one, events and a stored
// check date would carry over from one row to the next.
TEST(FeedUpdateFramework, AFeedItCannotTrustOrReadEndsTheCheckAndCountsAsNoCheck) {
    const struct {
        const char* name;
        std::function<void(UpdateHarness&)> arrange;
        // When false, only the client's TLS configuration is swapped; the server keeps its usual
        // certificate and would serve a readable feed.
        bool trustTheServer;
        // The beginning of the expected message, compared with startsWith() so that details such
        // as the XML parser's own text may follow.
        const char* why;
    } cases[] = {
        {"not XML", [](UpdateHarness& h) { h.server().serveBytes(QStringLiteral("/appcast.xml"), "<rss version="); },
         true, "The update feed cannot be read: not XML"},
        {"larger than 1 MiB",
         [](UpdateHarness& h) {
             // The padding alone is 1024 * 1024 = 1048576 bytes, exactly the limit, and the tags
             // around it push the feed over. The XML is well formed, so size is the only ground
             // for refusing it.
             h.server().serveBytes(
                 QStringLiteral("/appcast.xml"),
                 "<rss version=\"2.0\"><channel>" + QByteArray(1024 * 1024, ' ') + "</channel></rss>");
         },
         true, "The update feed is larger than 1048576 bytes."},
        {"endless",
         [](UpdateHarness& h) {
             // This body has no end, so the check can finish only if the limit is applied while
             // data arrives. Measuring the feed after it is complete would leave the wait below to
             // fail.
             h.server().answer(QStringLiteral("/appcast.xml"),
                               LoopbackHttpServer::Answer::endlessStream(QByteArray(4096, ' ')));
         },
         true, "The update feed is larger than 1048576 bytes."},
        {"untrusted certificate", [](UpdateHarness& h) { h.serveFeed({}); }, false,
         "The update server could not be reached"},
        {"moved to another host",
         [](UpdateHarness& h) {
             // The other host has a readable feed ready, so a followed redirect would succeed and
             // leave a request there for the last expectation to catch.
             h.otherHost().serveBytes(QStringLiteral("/appcast.xml"), "<rss version=\"2.0\"><channel/></rss>");
             h.server().redirect(QStringLiteral("/appcast.xml"),
                                 h.otherHost().url(QStringLiteral("/appcast.xml")).toEncoded());
         },
         true, "The update feed moved to another server (127.0.0.2)."},
        {"not found", [](UpdateHarness&) {}, true, "The update server answered with status 404."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateHarness harness;
        c.arrange(harness);
        harness.start([&](FeedUpdateFramework::Environment& environment) {
            // The change has to be made in this callback, since start() hands the environment to
            // the framework's constructor right after it.
            if (!c.trustTheServer) {
                environment.tls = TestCertificates::untrustingConfiguration();
            }
        });
        harness.framework().checkForUpdateInformation();
        ASSERT_TRUE(harness.waitUntilIdle());
        // An ASSERT, because the next line reads events[0] and must not run on an empty list.
        ASSERT_EQ(harness.delegate().events.size(), 1);
        EXPECT_TRUE(harness.delegate().events[0].startsWith(QStringLiteral("aborted: ") + QString::fromUtf8(c.why)))
            << harness.delegate().events[0].toStdString();
        // A stored date postpones the next scheduled check, so a failed check must leave none
        // behind; otherwise one bad answer would cost a day.
        EXPECT_FALSE(harness.defaults().contains(FeedUpdateFramework::kLastCheckDateKey));
        EXPECT_TRUE(harness.otherHost().requests().isEmpty()) << "nothing goes to the other host";
    }
}

TEST_F(FeedUpdateFrameworkTest, AnInteractiveCheckShowsItsWindows) {
    h.serveFeed({});
    h.start();
    ASSERT_TRUE(h.checkAndWait());
    // The inner parentheses keep the commas between the braces from splitting the macro's
    // arguments. "1.0" is the display version from UpdateHarness::environment().
    EXPECT_EQ(h.driver().events, (QStringList{QStringLiteral("checking"), QStringLiteral("up to date 1.0")}));
    EXPECT_EQ(h.delegate().events, QStringList{QStringLiteral("not found")});

    h.server().serveBytes(QStringLiteral("/appcast.xml"), "nonsense");
    // Only the driver's list is emptied, so the size of 2 below counts the second check's windows
    // alone.
    h.driver().events.clear();
    ASSERT_TRUE(h.checkAndWait());
    ASSERT_EQ(h.driver().events.size(), 2);
    EXPECT_TRUE(h.driver().events[1].startsWith(QStringLiteral("failed: The update feed cannot be read")));
    EXPECT_FALSE(h.driver().openPageAfterFailure) << "an unread feed names no page to offer";
}

TEST_F(FeedUpdateFrameworkTest, CancellingTheCheckClosesItsWindowAndReportsAnAbort) {
    // The answer is held back so that the check is still waiting when the driver cancels. An empty
    // body that got through would end the check as "not XML" instead.
    h.server().answer(QStringLiteral("/appcast.xml"), LoopbackHttpServer::Answer::text("", 200).hold());
    h.driver().cancelWhileChecking = true;
    h.start();
    ASSERT_TRUE(h.checkAndWait());
    EXPECT_EQ(h.driver().events, (QStringList{QStringLiteral("checking"), QStringLiteral("dismissed")}));
    EXPECT_EQ(h.delegate().events, QStringList{QStringLiteral("aborted: The update was canceled.")});
}

TEST_F(FeedUpdateFrameworkTest, TheUpdaterIsBusyWhileItsWindowWaitsForAnAnswer) {
    h.offer();
    // Without an answer the driver leaves the window for the found release open, which keeps the
    // session going for as long as the test needs.
    h.driver().foundAnswer.reset();
    h.start();
    int changes = 0;
    // Connected after start(), so that changes made while starting are not counted.
    QObject::connect(&h.framework(), &UpdateFramework::canCheckForUpdatesChanged, [&] { ++changes; });
    h.framework().checkForUpdates();
    // The second event is the window for the found release, after "checking". waitUntilIdle()
    // would not do here, as the updater stays busy until it gets an answer.
    ASSERT_TRUE(eventually([&] { return h.driver().events.size() == 2; }));
    EXPECT_FALSE(h.framework().canCheckForUpdates());
    h.framework().checkForUpdates();
    h.framework().checkForUpdateInformation();
    EXPECT_EQ(h.server().requestsTo(QStringLiteral("/appcast.xml")).size(), 1) << "no second check while busy";

    // Supplying the answer now lets the open window finish, and notNow ends the session without a
    // download.
    h.driver().foundAnswer = Found::notNow;
    ASSERT_TRUE(h.waitUntilIdle());
    // One change to busy and one back to idle. The two calls made while busy must not add any.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(h.server().requestsTo(UpdateHarness::kArchivePath).isEmpty());
}

TEST(FeedUpdateFramework, ACopyThatCannotUpdateItselfOffersTheDownloadPage) {
    const struct {
        const char* name;
        std::function<void(UpdateHarness&, FeedUpdateFramework::Environment&)> arrange;
    } cases[] = {
        {"a build tree",
         [](UpdateHarness&, FeedUpdateFramework::Environment& e) {
             // The test binary itself, which lies outside the harness's versions folder.
             e.executablePath = QCoreApplication::applicationFilePath();
         }},
        {"no key in the build", [](UpdateHarness&, FeedUpdateFramework::Environment& e) { e.publicKey.clear(); }},
        {"another user's copy",
         [](UpdateHarness& h, FeedUpdateFramework::Environment&) {
             // Only root may give a folder away. The harness's destructor takes it back so that
             // the temporary folder can be cleaned up.
             ASSERT_EQ(::chown(QFile::encodeName(h.root()).constData(), 65534, 65534), 0) << "tests run as root";
         }},
        {"a copy others may change",
         [](UpdateHarness& h, FeedUpdateFramework::Environment&) {
             // Adds the group's write permission to what is there and changes nothing else, so
             // this one bit decides the case.
             QFile::setPermissions(h.root(), QFile::permissions(h.root()) | QFileDevice::WriteGroup);
         }},
        {"current leads elsewhere",
         [](UpdateHarness& h, FeedUpdateFramework::Environment&) {
             // QFile::link() does not replace an existing file, so the old link has to go first.
             // The new one names versions/0, while the running program is in versions/1.
             QFile::remove(h.root() + QStringLiteral("/current"));
             QFile::link(QStringLiteral("versions/0"), h.root() + QStringLiteral("/current"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateHarness harness;
        OpenedUrls opened;
        harness.offer();
        harness.driver().foundAnswer = Found::openDownloadPage;
        harness.start([&](FeedUpdateFramework::Environment& environment) { c.arrange(harness, environment); });
        ASSERT_TRUE(harness.checkAndWait());

        // The release is still found and shown; what the obstacle changes is the offer, a page
        // instead of an installation.
        EXPECT_EQ(harness.driver().events,
                  (QStringList{QStringLiteral("checking"), QStringLiteral("found 2 (download page)")}));
        EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://quelvox.example/releases/2"))});
        EXPECT_TRUE(harness.server().requestsTo(UpdateHarness::kArchivePath).isEmpty()) << "nothing downloaded";
        EXPECT_EQ(harness.versions(), QStringList{QStringLiteral("1")});
    }
}

TEST_F(FeedUpdateFrameworkTest, WithoutAPageOfItsOwnAReleaseLeadsToTheFeedsPage) {
    OpenedUrls opened;
    UpdateHarness::Release release;
    // With an empty link, item() writes no <link> element at all, leaving the channel's link as
    // the only page. The cleared key below makes this a copy that cannot update itself.
    release.link.clear();
    h.offer(release);
    h.driver().foundAnswer = Found::openDownloadPage;
    h.start([](FeedUpdateFramework::Environment& environment) { environment.publicKey.clear(); });
    ASSERT_TRUE(h.checkAndWait());
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://quelvox.example/download"))});
}

TEST_F(FeedUpdateFrameworkTest, TheSilentCheckRunsAMinuteAfterStartThenDaily) {
    h.serveFeed({});
    h.start();
    EXPECT_EQ(h.clock().pendingCount(), 1u) << "one single-shot timer, nothing periodic";
    h.clock().advanceSeconds(59);
    EXPECT_TRUE(h.server().requests().isEmpty());
    h.clock().advanceSeconds(1);
    // The fake clock stands still during this wait, so the next check is due exactly 24 hours
    // after this one, however long the network takes.
    ASSERT_TRUE(eventually([&] { return h.delegate().events.size() == 1; }));
    EXPECT_EQ(h.delegate().events, QStringList{QStringLiteral("not found")});
    EXPECT_EQ(h.clock().pendingCount(), 1u);

    // 24 * 3600 - 1 = 86399 seconds: one short of the day, which the single second further down
    // completes.
    h.clock().advanceSeconds(24 * 3600 - 1);
    // Lets work queued by the step run before requests are counted; otherwise a check started too
    // early could go unnoticed.
    FakeClock::flushQueuedWork();
    EXPECT_EQ(h.server().requests().size(), 1);
    h.clock().advanceSeconds(1);
    ASSERT_TRUE(eventually([&] { return h.delegate().events.size() == 2; }));
}

TEST(FeedUpdateFramework, ARecentCheckPostponesTheFirstOne) {
    const struct {
        const char* name;
        // Negative values put the last check in the future.
        qint64 lastCheckSecondsAgo;
        // The rest of the day since the last check, at least 60 and at most 86400 seconds. An hour
        // ago leaves 86400 - 3600 = 82800; two days ago would give a negative delay, so the
        // minimum applies; a date one day ahead would give 172800, so it is cut to one day.
        double firstCheckAfterSeconds;
    } cases[] = {
        {"an hour ago", 3600, 23 * 3600},
        {"a minute ago", 30, 24 * 3600 - 30},
        {"two days ago", 2 * 24 * 3600, 60},
        {"tomorrow (the clock went back)", -24 * 3600, 24 * 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateHarness harness;
        harness.serveFeed({});
        // Stored before start(), because the first delay is worked out from it there.
        harness.defaults().setDate(FeedUpdateFramework::kLastCheckDateKey,
                                   harness.clock().wallNow().addSecs(-c.lastCheckSecondsAgo));
        harness.start();
        harness.clock().advanceSeconds(c.firstCheckAfterSeconds - 1);
        EXPECT_TRUE(harness.server().requests().isEmpty());
        harness.clock().advanceSeconds(1);
        EXPECT_TRUE(eventually([&] { return !harness.server().requests().isEmpty(); }));
        // Ending the check here keeps the harness from being destroyed in the middle of a request.
        EXPECT_TRUE(harness.waitUntilIdle()) << "the check runs to its end";
    }
}

// A copy without a feed of its own gets its updates where it came from: a program under /usr is the
// distribution's package; /usr/local, a build tree or a copy in a home folder was built from the source. The
// place is the program's own, through links, as /proc/self/exe is one.
TEST(FeedUpdateFramework, WhereACopysUpdatesComeFromFollowsWhereItsProgramIs) {
    // The rows with ".." count by where they lead: /usr/local/../bin is /usr/bin, and /usr/../home
    // is /home. /usrlocal begins with the same letters as /usr but is another folder, so comparing
    // bare text prefixes would misjudge it.
    const struct {
        const char* path;
        CopyOrigin::Kind kind;
    } cases[] = {
        {"/usr/bin/quelvox", CopyOrigin::Kind::distributionPackage},
        {"/usr/lib/x86_64-linux-gnu/quelvox/quelvox-app", CopyOrigin::Kind::distributionPackage},
        {"/usr/local/bin/quelvox", CopyOrigin::Kind::sourceBuild},
        {"/usr/local/../bin/quelvox", CopyOrigin::Kind::distributionPackage},
        {"/usr/../home/ana/quelvox/build/src/app/quelvox-app", CopyOrigin::Kind::sourceBuild},
        {"/home/ana/.local/opt/quelvox/versions/5/bin/quelvox", CopyOrigin::Kind::sourceBuild},
        {"/usrlocal/bin/quelvox", CopyOrigin::Kind::sourceBuild},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyOrigin::of(QString::fromLatin1(c.path)), c.kind) << c.path;
    }

    // A link in a home folder to a program under /usr is that program; the updater reads its own.
    QTemporaryDir home;
    const QString link = home.filePath(QStringLiteral("quelvox"));
    // The target is a program that exists, so the link can be followed to a real file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/env"), link));
    EXPECT_EQ(CopyOrigin::of(link), CopyOrigin::Kind::distributionPackage);
    UpdateHarness h;
    h.start([&](FeedUpdateFramework::Environment& environment) { environment.executablePath = link; });
    EXPECT_EQ(h.framework().origin(), CopyOrigin::Kind::distributionPackage);
    // A second start() replaces the framework and takes a fresh environment, so the linked path
    // set above no longer applies.
    h.start();
    EXPECT_EQ(h.framework().origin(), CopyOrigin::Kind::sourceBuild) << "the harness's copy in a temporary folder";
}

TEST_F(FeedUpdateFrameworkTest, WithoutAFeedNothingChecksOrWaits) {
    LogCapture log;
    // An http address counts as no feed at all, so the updater stays idle instead of reporting an
    // error.
    h.defaults().setString(FeedUpdateFramework::kFeedUrlKey, QStringLiteral("http://127.0.0.1/appcast.xml"));
    h.start();
    EXPECT_FALSE(h.framework().hasFeed()) << "a feed is https or none";
    EXPECT_FALSE(h.framework().canCheckForUpdates());
    EXPECT_EQ(h.clock().pendingCount(), 0u);
    h.framework().checkForUpdates();
    h.framework().checkForUpdateInformation();
    EXPECT_TRUE(h.driver().events.isEmpty());
    EXPECT_TRUE(h.delegate().events.isEmpty());

    h.serveFeed({});
    h.defaults().setString(FeedUpdateFramework::kFeedUrlKey, h.server().url(QStringLiteral("/appcast.xml")).toString());
    // The running framework must notice the new address without another start(), and the line
    // below expects its first check to be scheduled at once.
    EXPECT_TRUE(h.framework().canCheckForUpdates()) << "a feed set later takes effect";
    EXPECT_EQ(h.clock().pendingCount(), 1u);
}

}  // namespace
