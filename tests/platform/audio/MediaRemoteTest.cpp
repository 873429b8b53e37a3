#include "platform/audio/MediaRemote.h"

#include "support/Eventually.h"
#include "support/FakeMprisPlayer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

// Real players on the test session's bus: each fake player is a connection of its own, as another
// program would be, and the remote under test talks to it through the bus daemon.

namespace {

QString uniqueIdentity(const char* base) {
    return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(QCoreApplication::applicationPid());
}

NowPlayingInfo info(std::optional<bool> isPlaying, const FakeMprisPlayer& owner) {
    return NowPlayingInfo{isPlaying, owner.busName()};
}

class MediaRemoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run inside scripts/test-session";
    }

    std::unique_ptr<FakeMprisPlayer> player(const char* name, const QString& status) {
        auto made = std::make_unique<FakeMprisPlayer>(uniqueIdentity(name), status);
        EXPECT_TRUE(made->isOnBus());
        return made;
    }

    bool reports(const std::optional<NowPlayingInfo>& expected) {
        return eventually([&] { return m_remote.nowPlaying() == expected; });
    }

    MediaRemote m_remote;
};

struct DiscoveryCase {
    const char* status;
    bool ownsNowPlaying;
};

void PrintTo(const DiscoveryCase& discovery, std::ostream* out) {
    *out << discovery.status;
}

class MediaRemoteDiscoveryTest : public MediaRemoteTest, public ::testing::WithParamInterface<DiscoveryCase> {};

// A player that plays before the app starts listening is found; one that merely sits there paused or
// stopped owns nothing, so there is nothing to pause, until it starts playing.
TEST_P(MediaRemoteDiscoveryTest, FindsAPlayerThatWasAlreadyThere) {
    auto existing = player("existing", QString::fromLatin1(GetParam().status));
    m_remote.startListening();
    if (GetParam().ownsNowPlaying) {
        EXPECT_TRUE(reports(info(true, *existing)));
        return;
    }
    ASSERT_TRUE(existing->drainMessagesFrom(QDBusConnection::sessionBus()));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_remote.nowPlaying(), std::nullopt);
    existing->setPlaybackStatus(QStringLiteral("Playing"));
    EXPECT_TRUE(reports(info(true, *existing)));
}

INSTANTIATE_TEST_SUITE_P(Statuses, MediaRemoteDiscoveryTest,
                         ::testing::Values(DiscoveryCase{"Playing", true}, DiscoveryCase{"Paused", false},
                                           DiscoveryCase{"Stopped", false}),
                         [](const auto& instance) { return std::string(instance.param.status); });

// The owner keeps the now-playing media while paused (so it can be resumed), reports a state nobody
// knows as unknown, and takes it along when it leaves the bus.
TEST_F(MediaRemoteTest, FollowsOnePlayerFromStartToQuit) {
    m_remote.startListening();
    auto music = player("music", QStringLiteral("Stopped"));
    music->setPlaybackStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(reports(info(true, *music)));

    music->setPlaybackStatus(QStringLiteral("Paused"));
    ASSERT_TRUE(reports(info(false, *music)));

    music->setPlaybackStatus(QStringLiteral("Buffering"));
    ASSERT_TRUE(reports(info(std::nullopt, *music)));

    music->quit();
    EXPECT_TRUE(reports(std::nullopt));
}

// The most recent player to start playing owns the now-playing media; when it leaves, the one still
// playing takes over, and a paused one does not.
TEST_F(MediaRemoteTest, TheLatestPlayerToStartOwnsTheMedia) {
    m_remote.startListening();
    auto music = player("music", QStringLiteral("Stopped"));
    auto video = player("video", QStringLiteral("Stopped"));
    music->setPlaybackStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(reports(info(true, *music)));

    video->setPlaybackStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(reports(info(true, *video)));
    video->quit();
    ASSERT_TRUE(reports(info(true, *music)));

    auto podcast = player("podcast", QStringLiteral("Stopped"));
    podcast->setPlaybackStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(reports(info(true, *podcast)));
    music->setPlaybackStatus(QStringLiteral("Paused"));
    ASSERT_TRUE(music->drainMessagesFrom(QDBusConnection::sessionBus()));
    podcast->quit();
    EXPECT_TRUE(reports(std::nullopt));
}

// Commands go to the owner only, and a player that is merely open gets none.
TEST_F(MediaRemoteTest, CommandsReachTheOwner) {
    auto bystander = player("bystander", QStringLiteral("Paused"));
    auto music = player("music", QStringLiteral("Playing"));
    m_remote.startListening();
    ASSERT_TRUE(reports(info(true, *music)));

    m_remote.pause();
    ASSERT_TRUE(eventually([&] { return music->pauseCount() == 1; }));
    ASSERT_TRUE(reports(info(false, *music)));
    m_remote.play();
    ASSERT_TRUE(eventually([&] { return music->playCount() == 1; }));
    EXPECT_TRUE(reports(info(true, *music)));

    ASSERT_TRUE(bystander->drainMessagesFrom(QDBusConnection::sessionBus()));
    EXPECT_EQ(bystander->pauseCount() + bystander->playCount(), 0);
}

// The bus is asked, not the remote's own picture: a player that quit a moment ago is gone even before
// its departure has been reported.
TEST_F(MediaRemoteTest, AnOwnerIsRunningWhileItsNameHasAnOwner) {
    auto music = player("music", QStringLiteral("Playing"));
    m_remote.startListening();
    ASSERT_TRUE(reports(info(true, *music)));
    EXPECT_TRUE(m_remote.isOwnerRunning(music->busName()));

    music->quit();
    EXPECT_FALSE(m_remote.isOwnerRunning(music->busName()));
    EXPECT_FALSE(m_remote.isOwnerRunning(QString()));
}

// Once stopped, the remote forgets what it knew and reports nothing more until it starts again.
TEST_F(MediaRemoteTest, StoppingForgetsAndGoesQuiet) {
    auto music = player("music", QStringLiteral("Playing"));
    m_remote.startListening();
    ASSERT_TRUE(reports(info(true, *music)));

    m_remote.stopListening();
    EXPECT_EQ(m_remote.nowPlaying(), std::nullopt);
    int changes = 0;
    const QObject counting;  // goes before `changes`, and the counting with it
    QObject::connect(&m_remote, &MediaRemote::nowPlayingChanged, &counting, [&changes] { ++changes; });
    music->setPlaybackStatus(QStringLiteral("Paused"));
    music->setPlaybackStatus(QStringLiteral("Playing"));
    ASSERT_TRUE(music->drainMessagesFrom(QDBusConnection::sessionBus()));
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(m_remote.nowPlaying(), std::nullopt);

    m_remote.startListening();
    EXPECT_TRUE(reports(info(true, *music)));
}

}  // namespace
