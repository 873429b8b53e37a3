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

TEST_F(OutputMuteTest, AMissingOutputIsAnErrorNotAnAnswer) {
    OutputMute missing(QStringLiteral("quelvox_no_such_sink"));
    const auto read = missing.isMuted();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, AudioHalError::Kind::noSuchSource);
    const auto written = missing.setMuted(true);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, AudioHalError::Kind::noSuchSource);
    EXPECT_FALSE(speakerMuted());
}

}  // namespace
