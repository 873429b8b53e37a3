// A dictation on a Wayland desktop that shows no program every key: sway, whose own key bindings run
// "quelvox --dictate press" and "... release" for Right Control, as the README tells its users to set
// up. The key comes from a virtual keyboard on sway's seat, the speech from the session's microphone at
// the pace of speaking, and Quelvox runs as the desktop's user, as it must to take the desktop's commands.
#include "HeldKeyDictation.h"
#include "support/FliteSpeech.h"
#include "support/PacedMicrophone.h"
#include "support/WaylandSession.h"
#include "support/WordErrorRate.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("Please send me the report by Friday and call me when you get home.");

QStringList bindings() {
    const QString quelvox = QStringLiteral(QUELVOX_EXECUTABLE);
    return {QStringLiteral("bindsym --no-repeat Control_R exec %1 --dictate press").arg(quelvox),
            QStringLiteral("bindsym --release Control_R exec %1 --dictate release").arg(quelvox)};
}

class SwayDictationEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.isReady()) << session.problem().toStdString();
        spoken = fliteSpeech(kSentence, home.path());
        ASSERT_GT(spoken.size(), 16000U * 2);
        microphone = std::make_unique<PacedMicrophone>(session.micFifo().toStdString());
        ASSERT_TRUE(microphone->isOpen());
    }

    QuelvoxProcess::Options asTheDesktopsUser() {
        return {.environment = session.environment(),
                .wrapper = session.asUser(),
                .beforeStart = [this] { session.giveToUser(home.path()); }};
    }

    WaylandSession session{{.swayConfig = bindings(), .sound = true}};
    QTemporaryDir home;
    std::vector<std::int16_t> spoken;
    std::unique_ptr<PacedMicrophone> microphone;
};

TEST_F(SwayDictationEndToEndTest, RightControlHeldOnTheSeatDictatesThroughTheDesktopsBindings) {
    QuelvoxProcess quelvox(home, asTheDesktopsUser());
    ASSERT_TRUE(quelvox.logged(QStringLiteral("Recording key: Quelvox command"))) << quelvox.output().toStdString();

    // A keyboard of its own holds the key until it goes, which lets go of the key.
    QProcess held;
    held.setProcessEnvironment(session.environment());
    ASSERT_NO_FATAL_FAILURE(HeldKeyDictation::speak(
        quelvox, *microphone, spoken,
        [&] {
            held.start(QStringLiteral("wtype"), {QStringLiteral("-P"), QStringLiteral("Control_R"), QStringLiteral("-s"),
                                                 QStringLiteral("600000")});
            ASSERT_TRUE(held.waitForStarted());
        },
        [&] {
            held.terminate();
            held.waitForFinished();
        }));

    const auto entry = HeldKeyDictation::awaitEntry(quelvox, QuelvoxProcess::storeOf(home));
    ASSERT_EQ(entry.entries, 1U) << quelvox.output().toStdString();
    ASSERT_EQ(entry.status, QStringLiteral("complete")) << quelvox.output().toStdString();
    EXPECT_LT(WordErrorRate::of(kSentence, entry.text), 0.15) << entry.text.toStdString();
}

}  // namespace
