/*
 * Runs whole updates through UpdateHarness: a case places an archive and a signed feed item on a
 * loopback HTTPS server, sets the recording driver's answer, starts the updater and runs a check.
 * It then compares what is left on disk with what the driver and the delegate recorded, and counts
 * the quits asked for. Anything the updater reads while it runs, such as the feed, the archive and
 * the driver's answer, has to be in place before the check begins. Waits on the updater's own
 * limits go by the fake clock, while a relaunched script is a real process and has to be polled
 * for.
 */
#include "UpdateHarness.h"
#include "support/Eventually.h"
#include "support/OpenedUrls.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

// Downloading, verifying and installing an update into a managed copy, against real HTTPS servers:
// what a good release becomes, and that every bad one stages nothing and leaves no download behind.

namespace {

using Found = RecordingUpdateDriver::Found;
using Ready = RecordingUpdateDriver::Ready;

// The id of the process the relaunched copy is told to wait for: this one, asked when a case runs (the
// cases run in a process forked after the program's start).
QByteArray thisProcess() {
    // The relaunch marker is read back as bytes, so the id is turned into decimal digits to be
    // comparable with it.
    return QByteArray::number(QCoreApplication::applicationPid());
}

// Nothing of release 2 anywhere: not staged, not half-unpacked, no download in the cache.
void expectNothingStaged(UpdateHarness& harness) {
    // The whole list is compared, so a leftover folder under any other name fails here just as a
    // folder named 2 would.
    EXPECT_EQ(harness.versions(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(harness.current(), QStringLiteral("versions/1"));
    EXPECT_EQ(harness.cacheEntries(), QStringList{});
    // Folders alone do not settle it: the updater must also hold nothing that a later quit would
    // install.
    EXPECT_FALSE(harness.framework().pendingUpdate().has_value());
    EXPECT_EQ(harness.quits(), 0);
}

class UpdateInstallTest : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so servers, folders, keys and recorded
    // events are not carried from one test to the next.
    UpdateHarness h;
};

TEST_F(UpdateInstallTest, InstallAndRelaunchStartsTheVerifiedVersionAndKeepsThePreviousOne) {
    // The archive's bytes are kept because their size is the figure the progress reports must end
    // on.
    const QByteArray archive = h.offer();
    // The driver is asked for this answer while the check is running, so it has to be set
    // beforehand.
    h.driver().readyAnswer = Ready::installAndRelaunch;
    h.start();
    ASSERT_TRUE(h.checkAndWait());

    EXPECT_EQ(h.driver().events, (QStringList{QStringLiteral("checking"), QStringLiteral("found 2 (can install)"),
                                              QStringLiteral("downloading 2"), QStringLiteral("ready 2")}));
    ASSERT_FALSE(h.driver().progress.empty());
    // Equal neighbours count as sorted: progress may repeat a figure but must not fall back, and
    // the last figure has to be the full archive size.
    EXPECT_TRUE(std::is_sorted(h.driver().progress.begin(), h.driver().progress.end()));
    EXPECT_EQ(h.driver().progress.back(), archive.size());
    EXPECT_EQ(h.current(), QStringLiteral("versions/2"));
    // Version 1 stays beside the new one; only `current` moves.
    EXPECT_EQ(h.versions(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(QFileInfo(h.root() + QStringLiteral("/versions/2/bin/quelvox")).isExecutable());
    EXPECT_EQ(h.cacheEntries(), QStringList{}) << "the download is gone once unpacked";
    // The relaunched script runs in its own process and may write its marker after the check has
    // ended, hence the polling. Waiting for any content first lets the next line show the wrong id
    // if there is one.
    ASSERT_TRUE(eventually([&] { return !h.startedMarker(QStringLiteral("2")).isEmpty(); }));
    EXPECT_EQ(h.startedMarker(QStringLiteral("2")), thisProcess()) << "started to wait for this process";
    EXPECT_EQ(h.quits(), 1);
    // An empty marker shows that version 1's script was not the one started.
    EXPECT_TRUE(h.startedMarker(QStringLiteral("1")).isEmpty());
}

TEST_F(UpdateInstallTest, InstallOnQuitWaitsForTheQuitAndOffersTheInstallMeanwhile) {
    h.offer();
    h.driver().readyAnswer = Ready::installOnQuit;
    h.start();
    ASSERT_TRUE(h.checkAndWait());

    // The delegate hears of the find first and is handed the install action only once the update
    // is ready.
    EXPECT_EQ(h.delegate().events, (QStringList{QStringLiteral("found 2"), QStringLiteral("will install 2")}));
    EXPECT_EQ(h.current(), QStringLiteral("versions/1")) << "nothing changes before the quit";
    // Version 2 is already unpacked at this point; what the quit still has to do is move
    // `current`.
    EXPECT_EQ(h.versions(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_TRUE(h.framework().pendingUpdate().has_value());
    // A staged update does not keep the updater busy, so another check may be made while it waits
    // for the quit.
    EXPECT_TRUE(h.framework().canCheckForUpdates());

    EXPECT_TRUE(h.framework().installPendingUpdate());  // what the application's quit does
    EXPECT_EQ(h.current(), QStringLiteral("versions/2"));
    EXPECT_EQ(h.quits(), 0);
    EXPECT_TRUE(h.startedMarker(QStringLiteral("2")).isEmpty()) << "a quit starts nothing";
    // The first call used up the pending update, so the second finds nothing to install and
    // returns false.
    EXPECT_FALSE(h.framework().installPendingUpdate()) << "installed once";
}

TEST_F(UpdateInstallTest, TheStagedUpdatesActionInstallsAndRelaunches) {
    h.offer();
    // The driver's answer is left at its default here, which takes the path where the delegate
    // receives the install action.
    h.start();
    ASSERT_TRUE(h.checkAndWait());
    ASSERT_TRUE(h.delegate().install);
    // The delegate stored this action during the check. Calling it now moves `current` and
    // relaunches at once, unlike installPendingUpdate, which moves `current` and starts nothing.
    h.delegate().install();
    EXPECT_EQ(h.current(), QStringLiteral("versions/2"));
    // Comparing inside the poll also rides out a moment when the marker exists but is not yet
    // fully written.
    ASSERT_TRUE(eventually([&] { return h.startedMarker(QStringLiteral("2")) == thisProcess(); }));
    EXPECT_EQ(h.quits(), 1);
}

// What runs is quelvox-app, which the quelvox front beside it started: that copy updates all the same, and
// the relaunch goes through the front of the version made current.
TEST_F(UpdateInstallTest, TheApplicationStartedByItsFrontUpdatesAndRelaunchesThroughTheFront) {
    const QString application = h.root() + QStringLiteral("/versions/1/bin/quelvox-app");
    // The front's script is copied under the application's name, so a real file stands at the path
    // given as the running program. QFile::copy does not overwrite, so it would fail if the
    // archive layout already held this name.
    ASSERT_TRUE(QFile::copy(h.program(), application));
    h.offer();
    h.driver().readyAnswer = Ready::installAndRelaunch;
    // The environment has to be changed before the updater is constructed, which is why this goes
    // through the callback of start().
    h.start([&](FeedUpdateFramework::Environment& environment) { environment.executablePath = application; });
    ASSERT_TRUE(h.checkAndWait());
    EXPECT_EQ(h.current(), QStringLiteral("versions/2"));
    // The offered archive carries bin/quelvox and no quelvox-app, so this marker can only come
    // from the front of version 2.
    ASSERT_TRUE(eventually([&] { return h.startedMarker(QStringLiteral("2")) == thisProcess(); }));
    EXPECT_EQ(h.quits(), 1);
}

TEST_F(UpdateInstallTest, AnArchiveMayMoveToAnotherSecureHost) {
    const QByteArray bytes = h.archive(QStringLiteral("2"));
    h.otherHost().serveBytes(QStringLiteral("/mirror/quelvox-2.zip"), bytes);
    // The feed names the first server, which answers with a 302 to the second host. The signature
    // covers the archive's bytes and not its address, so the move does not invalidate it.
    h.server().redirect(UpdateHarness::kArchivePath,
                        h.otherHost().url(QStringLiteral("/mirror/quelvox-2.zip")).toEncoded(), 302);
    // This overload serves only the feed item and leaves the archive's path alone, so the redirect
    // set above stays in force.
    h.offer(bytes, h.server().url(UpdateHarness::kArchivePath), h.key(), {});
    h.start();
    ASSERT_TRUE(h.checkAndWait());
    EXPECT_EQ(h.versions(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // One request at the second host proves that the archive came from there.
    EXPECT_EQ(h.otherHost().requests().size(), 1);
}

TEST(UpdateInstall, ABadDownloadStagesNothingAndLeavesNoPartialFile) {
    // Each row arranges one bad release. `why` is compared as the beginning of the failure text,
    // so a row may stop short of wording that varies, as the first one does with "The update".
    const struct {
        const char* name;
        std::function<void(UpdateHarness&)> arrange;
        const char* why;
    } cases[] = {
        {"cut short",
         [](UpdateHarness& h) {
             const QByteArray bytes = h.archive(QStringLiteral("2"));
             LoopbackHttpServer::FileOptions options;
             // The connection closes halfway, while the feed item still announces the full length.
             options.closeAfter = bytes.size() / 2;
             h.server().serveBytes(UpdateHarness::kArchivePath, bytes, options);
             h.offer(bytes, h.server().url(UpdateHarness::kArchivePath), h.key(), {});
         },
         "The update"},
        {"longer than announced",
         [](UpdateHarness& h) {
             const QByteArray bytes = h.archive(QStringLiteral("2"));
             // The body is 14 bytes longer than the length the feed announces, and the signature
             // is that of the shorter archive.
             h.server().serveBytes(UpdateHarness::kArchivePath, bytes + "trailing bytes");
             h.offer(bytes, h.server().url(UpdateHarness::kArchivePath), h.key(), {});
         },
         "The update is longer than the announced"},
        {"one byte changed",
         [](UpdateHarness& h) {
             QByteArray bytes = h.archive(QStringLiteral("2"));
             // Signed before the change. Flipping one bit keeps the length equal to the announced
             // one, so the signature check has to notice it. The feed item is built by hand
             // because offer() would sign the altered bytes.
             const QByteArray signature = h.key().sign(bytes);
             bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
             h.server().serveBytes(UpdateHarness::kArchivePath, bytes);
             h.serveFeed(
                 h.item(QStringLiteral("2"), h.server().url(UpdateHarness::kArchivePath), bytes.size(), signature));
         },
         "The update was refused: the archive is not signed by Quelvox’s key."},
        {"signed by another key",
         [](UpdateHarness& h) {
             const QByteArray bytes = h.archive(QStringLiteral("2"));
             h.server().serveBytes(UpdateHarness::kArchivePath, bytes);
             // Bytes and length are intact; only the signer differs, a newly made key instead of
             // the one the harness's updater expects.
             h.offer(bytes, h.server().url(UpdateHarness::kArchivePath), Ed25519TestKey(), {});
         },
         "The update was refused: the archive is not signed by Quelvox’s key."},
        {"an older signed release relabelled as new",
         [](UpdateHarness& h) {
             UpdateHarness::Release release;
             // The archive is properly signed, so the signature cannot tell. The feed says 2 while
             // the version file inside says 1, and comparing the two is what refuses it.
             release.stated = QStringLiteral("1");
             h.offer(release);
         },
         "The update is version 1, not the announced 2."},
        {"an entry leading out",
         [](UpdateHarness& h) {
             UpdateHarness::Release release;
             release.extraEntries = {{"../../escaped", "x"}};
             h.offer(release);
         },
         "The update cannot be unpacked: the entry ../../escaped leads out of the folder"},
        {"an absolute entry",
         [](UpdateHarness& h) {
             UpdateHarness::Release release;
             release.extraEntries = {{"/tmp/quelvox-escaped", "x"}};
             h.offer(release);
         },
         "The update cannot be unpacked: the entry /tmp/quelvox-escaped has an absolute name"},
        {"a link entry",
         [](UpdateHarness& h) {
             UpdateHarness::Release release;
             // The third value makes this entry a symbolic link, with /usr/lib as its target.
             release.extraEntries = {{"lib", "/usr/lib", true}};
             h.offer(release);
         },
         "The update cannot be unpacked: the entry lib is a symbolic link"},
        {"no program",
         [](UpdateHarness& h) {
             // The archive states the announced version and is signed with the right key, so the
             // missing bin/quelvox is what remains to refuse. The zip is written beside the root,
             // where it cannot appear among the versions.
             const QByteArray bytes =
                 ZipFixture::write(h.root() + QStringLiteral("/../empty.zip"), {{"share/quelvox/version", "2"}});
             h.server().serveBytes(UpdateHarness::kArchivePath, bytes);
             h.offer(bytes, h.server().url(UpdateHarness::kArchivePath), h.key(), {});
         },
         "The update holds no program."},
        {"moved to plain http",
         [](UpdateHarness& h) {
             const QByteArray bytes = h.archive(QStringLiteral("2"));
             // The expected text speaks of the address and not of a failed connection, so the
             // refusal has to rest on the http scheme.
             h.server().redirect(UpdateHarness::kArchivePath, "http://127.0.0.2:9/quelvox-2.zip");
             h.offer(bytes, h.server().url(UpdateHarness::kArchivePath), h.key(), {});
         },
         "The update moved to an address that is not secure."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A harness per row keeps one row's feed, cache and events from reaching the next.
        UpdateHarness harness;
        c.arrange(harness);
        harness.start();
        // True here means that the check ran to its end, not that it succeeded. A failed ASSERT
        // leaves the test, so the rows after it do not run.
        ASSERT_TRUE(harness.checkAndWait());
        ASSERT_FALSE(harness.driver().events.isEmpty());
        EXPECT_TRUE(harness.driver().events.back().startsWith(QStringLiteral("failed: ") + QString::fromUtf8(c.why)))
            << harness.driver().events.back().toStdString();
        ASSERT_FALSE(harness.delegate().events.isEmpty()) << "the updater never told its delegate";
        EXPECT_TRUE(harness.delegate().events.back().startsWith(QStringLiteral("aborted: ")));
        expectNothingStaged(harness);
        // The release is still on its page (its own, or the feed's): the failure offers it as the way on.
        ASSERT_TRUE(harness.driver().openPageAfterFailure);
        // The recorder has to exist before the action runs, so that the address lands in it.
        OpenedUrls opened;
        harness.driver().openPageAfterFailure();
        ASSERT_EQ(opened.urls.size(), 1);
        EXPECT_TRUE(opened.urls[0].toString().startsWith(QStringLiteral("https://quelvox.example/")));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/quelvox-escaped")));
        // From a folder inside versions, ../../escaped resolves to this path, so the file would be
        // here had the entry been unpacked.
        EXPECT_FALSE(QFileInfo::exists(harness.root() + QStringLiteral("/escaped")));
    }
}

TEST_F(UpdateInstallTest, ADownloadThatGoesQuietForThirtySecondsEnds) {
    const QByteArray bytes = h.archive(QStringLiteral("2"));
    LoopbackHttpServer::FileOptions options;
    options.stallAfter = bytes.size() / 2;
    h.server().serveBytes(UpdateHarness::kArchivePath, bytes, options);
    h.offer(bytes, h.server().url(UpdateHarness::kArchivePath), h.key(), {});
    h.start();
    // checkAndWait() would not return here, since the stalled download ends only when the fake
    // clock moves. The check is therefore started alone and waited for after the clock has
    // advanced.
    h.framework().checkForUpdates();
    // The clock must not move until data has arrived and the server has paused; otherwise the
    // silence being measured would not be that of a stalled download.
    ASSERT_TRUE(eventually([&] { return h.server().pausedCount() == 1 && !h.driver().progress.empty(); }));
    // 29 seconds leave the updater busy and one more makes 30, which pins the limit from both
    // sides.
    h.clock().advanceSeconds(29);
    EXPECT_FALSE(h.framework().canCheckForUpdates());
    h.clock().advanceSeconds(1);
    ASSERT_TRUE(h.waitUntilIdle());
    ASSERT_FALSE(h.driver().events.isEmpty()) << "the updater showed no window";
    EXPECT_EQ(h.driver().events.back(), QStringLiteral("failed: The update server sent nothing for 30 seconds."));
    expectNothingStaged(h);
}

TEST_F(UpdateInstallTest, CancellingTheDownloadClosesItsWindowAndLeavesNothing) {
    const QByteArray bytes = h.archive(QStringLiteral("2"), {{"resources/big.bin", QByteArray(4 * 1024 * 1024, 'q')}});
    LoopbackHttpServer::FileOptions options;
    // The server holds back everything after the first 65536 bytes, so a longer archive cannot
    // complete before the cancel.
    options.stallAfter = 64 * 1024;
    h.server().serveBytes(UpdateHarness::kArchivePath, bytes, options);
    h.offer(bytes, h.server().url(UpdateHarness::kArchivePath), h.key(), {});
    // The driver cancels by itself at the first progress report, so checkAndWait() can reach its
    // end without the clock being moved.
    h.driver().cancelAtFirstProgress = true;
    h.start();
    ASSERT_TRUE(h.checkAndWait());
    ASSERT_FALSE(h.driver().events.isEmpty()) << "the updater showed no window";
    ASSERT_FALSE(h.delegate().events.isEmpty()) << "the updater never told its delegate";
    // The user's window closes without a failure message, while the delegate is still told of an
    // abort.
    EXPECT_EQ(h.driver().events.back(), QStringLiteral("dismissed"));
    EXPECT_EQ(h.delegate().events.back(), QStringLiteral("aborted: The update was canceled."));
    expectNothingStaged(h);
}

TEST_F(UpdateInstallTest, ACheckThatFindsTheStagedVersionAgainGoesStraightToInstalling) {
    h.offer();
    h.start();
    ASSERT_TRUE(h.checkAndWait());
    // Clearing only the driver's events lets the second check be compared alone: it goes from
    // checking to ready, with no find and no download between them.
    h.driver().events.clear();
    ASSERT_TRUE(h.checkAndWait());
    EXPECT_EQ(h.driver().events, (QStringList{QStringLiteral("checking"), QStringLiteral("ready 2")}));
    // The server's request list was not cleared, so this count covers both checks.
    EXPECT_EQ(h.server().requestsTo(UpdateHarness::kArchivePath).size(), 1) << "downloaded once";
}

}  // namespace
