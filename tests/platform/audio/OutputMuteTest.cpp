#include "platform/audio/OutputMute.h"
#include "support/PulseCommands.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

// Against the test session's PulseAudio, whose default sink is the null sink "spk". Every test leaves
// it unmuted; the default-sink resource lock keeps other tests off it meanwhile.

namespace {

using PulseCommands::pactl;

// What the server itself says, read by a program of its own.
bool speakerMuted() {
    return pactl({QStringLiteral("get-sink-mute"), QStringLiteral("spk")}) == QLatin1String("Mute: yes");
}

void setSpeakerMuted(bool muted) {
    pactl({QStringLiteral("set-sink-mute"), QStringLiteral("spk"), muted ? QStringLiteral("1") : QStringLiteral("0")});
}

class OutputMuteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pactl({QStringLiteral("get-default-sink")}), QLatin1String("spk"))
            << "run inside scripts/test-session";
        setSpeakerMuted(false);
    }
    void TearDown() override { setSpeakerMuted(false); }

    OutputMute m_output;
};

TEST_F(OutputMuteTest, SetsTheDefaultOutputsMute) {
    ASSERT_TRUE(m_output.setMuted(true).ok());
    EXPECT_TRUE(speakerMuted());
    ASSERT_TRUE(m_output.setMuted(false).ok());
    EXPECT_FALSE(speakerMuted());
}

// Read from the server at each call, so a mute set by the user's own controls shows at once.
TEST_F(OutputMuteTest, ReadsAMuteSetByAnyone) {
    const auto before = m_output.isMuted();
    ASSERT_TRUE(before.ok());
    EXPECT_FALSE(before.value());

    setSpeakerMuted(true);
    const auto after = m_output.isMuted();
    ASSERT_TRUE(after.ok());
    EXPECT_TRUE(after.value());
}

// The default stands for a real output, named as the server names it, so that a mute can be undone on
// that output after the user picks another.
TEST_F(OutputMuteTest, NamesTheOutputTheDefaultStandsForAndMutesItByName) {
    setSpeakerMuted(true);
    const auto found = m_output.sink();
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value().name, QStringLiteral("spk"));
    EXPECT_TRUE(found.value().muted);

    ASSERT_TRUE(m_output.setMuted(QStringLiteral("spk"), false).ok());
    EXPECT_FALSE(speakerMuted());
    const auto named = m_output.sink(QStringLiteral("spk"));
    ASSERT_TRUE(named.ok());
    EXPECT_FALSE(named.value().muted);
}

TEST_F(OutputMuteTest, AMissingOutputIsAnErrorNotAnAnswer) {
    OutputMute missing(QStringLiteral("quelvox_no_such_sink"));
    const auto read = missing.isMuted();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, AudioHalError::Kind::noSuchSource);
    const auto written = missing.setMuted(true);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, AudioHalError::Kind::noSuchSource);
    const auto named = m_output.sink(QStringLiteral("quelvox_no_such_sink"));
    ASSERT_FALSE(named.ok());
    EXPECT_EQ(named.error().kind, AudioHalError::Kind::noSuchSource);
    EXPECT_FALSE(speakerMuted());
}

}  // namespace
