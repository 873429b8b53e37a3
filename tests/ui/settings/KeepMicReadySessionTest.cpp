/*
 * Clicks the settings switch and checks the effect from outside: in the sound server's own list of
 * streams, and in the samples of the finished WAV file. The fixture connects to the server, then
 * builds the device manager, the recorder and the settings section, each on top of the ones
 * before. Standby changes go through the recorder's setup queue, so tests either poll with
 * eventually() or call settle() before they look.
 */
#include "../../audio/AudioTestFiles.h"
#include "../../audio/PulseSession.h"
#include "audio/AudioDeviceManager.h"
#include "audio/MediaPauseHook.h"
#include "audio/OutputMuteHook.h"
#include "audio/Recorder.h"
#include "audio/ToastPresenter.h"
#include "core/SettingsKeys.h"
#include "platform/audio/AudioHal.h"
#include "ui/TestViewEnvironment.h"
#include "ui/settings/RecordingTriggerSection.h"
#include "ui/settings/SettingsToggleRow.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QFileInfo>

// "Keep Microphone Ready" with the real recorder on the test session's pipe-source microphone: the switch
// opens a record stream on it and closes it again, and switching it while a dictation records leaves
// that recording whole.

namespace {

using namespace PulseSession;

// Our record streams on the source of that index, as the server lists them.
int ourStreamsOn(std::uint32_t sourceIndex) {
    const QString pid = QString::number(QCoreApplication::applicationPid());
    int count = 0;
    for (const QString& block : pactl({QStringLiteral("list"), QStringLiteral("source-outputs")})
                                    .split(QStringLiteral("Source Output #"), Qt::SkipEmptyParts)) {
        // Both values are matched up to their end. The line break keeps source 1 from matching
        // "Source: 12", and the closing quote keeps process 42 from matching 420.
        if (block.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid)) &&
            block.contains(QStringLiteral("Source: %1\n").arg(sourceIndex))) {
            ++count;
        }
    }
    return count;
}

class KeepMicReadySessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here skips the test body, but TearDown still runs, so it may meet
        // members that were never made.
        ASSERT_TRUE(available()) << "run inside scripts/test-session";
        pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")});
        m_hal = AudioHal::create();
        ASSERT_TRUE(m_hal->connectToServer().ok());
        m_micIndex = sourceId(*m_hal, QStringLiteral("mic"));
        m_devices = std::make_unique<AudioDeviceManager>(
            AudioDeviceManager::Services{*m_hal, m_env.defaults(), m_center, ToastPresenter::none()});
        m_recorder = std::make_unique<Recorder>(Recorder::Services{*m_hal, *m_devices, m_env.clock(), m_env.defaults(),
                                                                   m_center, m_notes, ToastPresenter::none(),
                                                                   MediaPauseHook::none(), OutputMuteHook::none()});
        m_section = std::make_unique<RecordingTriggerSection>(m_env.hotkeys(), *m_recorder, m_env.defaults());
        m_section->show();
    }

    // The section goes first because it was built on the recorder. The recorder then leaves
    // standby and its queue is drained before it is destroyed, so no setup work is left under way.
    void TearDown() override {
        m_section.reset();
        if (m_recorder) {
            m_recorder->exitStandby();
            QCoro::waitFor(m_recorder->drainSetupQueue());
        }
        m_recorder.reset();
    }

    QCheckBox* keepReady() const { return m_section->keepMicReady()->checkBox(); }
    // Lets queued standby changes finish, then delivers the work they posted, so a following check
    // sees the final state.
    void settle() {
        QCoro::waitFor(m_recorder->drainSetupQueue());
        FakeClock::flushQueuedWork();
    }

    // Declared first and so destroyed last, after the recorder, the devices and the server
    // connection. Keep the members below in order too: each is built from earlier ones and must go
    // before them.
    DefaultSourceRestorer m_restoreDefault;
    TestViewEnvironment m_env;
    NotificationCenter m_center;
    NotificationManager m_notes{m_env.clock()};
    std::unique_ptr<AudioHal> m_hal;
    std::uint32_t m_micIndex = 0;
    std::unique_ptr<AudioDeviceManager> m_devices;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<RecordingTriggerSection> m_section;
};

TEST_F(KeepMicReadySessionTest, TheSwitchOpensARecordStreamOnTheMicrophoneAndClosesIt) {
    ASSERT_EQ(ourStreamsOn(m_micIndex), 0);
    keepReady()->click();
    EXPECT_TRUE(m_env.defaults().boolValue(SettingsKeys::keepMicReady));
    // Asks the recorder and the server, as the recorder's own flag alone would not prove that a
    // stream exists.
    EXPECT_TRUE(eventually([&] { return m_recorder->isInStandby() && ourStreamsOn(m_micIndex) == 1; }));
    keepReady()->click();
    EXPECT_TRUE(eventually([&] { return !m_recorder->isInStandby() && ourStreamsOn(m_micIndex) == 0; }));
}

TEST_F(KeepMicReadySessionTest, SwitchingItWhileRecordingKeepsEverySampleInThatRecording) {
    QTemporaryDir dir;
    // Every part gets a pattern of its own, seeds 7 and 8 in the first pass, 9 and 10 in the
    // second, so a lost, repeated or swapped part cannot match.
    std::uint32_t seed = 7;
    for (const bool readyBefore : {false, true}) {
        SCOPED_TRACE(readyBefore ? "turned off mid-recording" : "turned on mid-recording");
        // Clicks only if the box differs from the state this pass needs. The first pass leaves it
        // ticked, which is what the second starts from.
        if (keepReady()->isChecked() != readyBefore) {
            keepReady()->click();
        }
        settle();
        const QString path = dir.filePath(readyBefore ? QStringLiteral("off.wav") : QStringLiteral("on.wav"));
        ASSERT_TRUE(QCoro::waitFor(m_recorder->startRecording(path)));
        const auto before = testPattern(6000, seed++);
        const auto after = testPattern(6000, seed++);
        writeToMicrophone(before);
        keepReady()->click();
        settle();
        writeToMicrophone(after);
        // The header and every sample written, before the stop.
        const qint64 wanted = 44 + static_cast<qint64>(before.size() + after.size()) * 2;
        // For two parts of 6000 samples this is 44 + 12000 * 2 = 24044 bytes. Stopping sooner
        // could cut off audio still on its way through the pipe.
        ASSERT_TRUE(eventually([&] { return QFileInfo(path).size() >= wanted; }));
        m_recorder->stopRecording();
        QCoro::waitFor(m_recorder->waitForRecordingFinalized());
        settle();

        std::vector<std::int16_t> expected = recorded(before);
        const auto tail = recorded(after);
        expected.insert(expected.end(), tail.begin(), tail.end());
        const auto got = AudioTestFiles::soxSamples(path);
        // Keeps the comparison below inside the vector: it starts expected.size() samples before
        // the end, so with 12500 samples read and 12000 expected it begins at 500.
        ASSERT_GE(got.size(), expected.size());
        // A start from standby begins with the microphone's last moments: the dictation's own audio ends it.
        EXPECT_TRUE(
            std::equal(expected.begin(), expected.end(), got.end() - static_cast<std::ptrdiff_t>(expected.size())));
        EXPECT_EQ(m_recorder->isInStandby(), !readyBefore) << "the stop applied the new setting";
    }
}

}  // namespace
