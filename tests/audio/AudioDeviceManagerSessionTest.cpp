#include "audio/AudioDeviceManager.h"

#include "AudioTestFiles.h"
#include "PulseSession.h"
#include "audio/MediaPauseHook.h"
#include "audio/OutputMuteHook.h"
#include "audio/Recorder.h"
#include "audio/ToastPresenter.h"
#include "audio/WavFileRepair.h"
#include "core/AppNotifications.h"
#include "core/NotificationManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "support/FakeClock.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

// The device manager, and the recorder behind it, on the session's real PulseAudio server: sources
// come and go by loading and unloading modules, the default source is set with pactl.

namespace {

using namespace PulseSession;

bool lists(const AudioDeviceManager& manager, const QString& uid) {
    const auto& devices = manager.availableDevices();
    return std::any_of(devices.begin(), devices.end(), [&](const AudioInputDevice& d) { return d.uid == uid; });
}

class AudioDeviceManagerSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(available()) << "run inside scripts/test-session";
        ASSERT_TRUE(m_dir.isValid());
        m_hal = AudioHal::create();
        ASSERT_TRUE(m_hal->connectToServer().ok());
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        m_center.addObserver(AudioDeviceManager::kDeviceChangedNotification, nullptr,
                             [this](const Notification&) { ++m_changes; });
    }

    // A recorder's end cancels its meter and its checks for silence, which wake a turn of the loop later:
    // that turn comes here, or their suspended tasks would never end nor be freed.
    void TearDown() override { FakeClock::flushQueuedWork(); }

    AudioDeviceManager& makeManager() {
        m_manager = std::make_unique<AudioDeviceManager>(
            AudioDeviceManager::Services{*m_hal, *m_defaults, m_center, ToastPresenter::none()});
        return *m_manager;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<AudioHal> m_hal;
    std::unique_ptr<UserDefaults> m_defaults;
    NotificationCenter m_center;
    std::unique_ptr<AudioDeviceManager> m_manager;
    int m_changes = 0;
};

TEST_F(AudioDeviceManagerSessionTest, ListsTheSessionMicrophonesAndFollowsTheDefaultSource) {
    DefaultSourceRestorer restorer;
    AudioDeviceManager& manager = makeManager();
    EXPECT_TRUE(lists(manager, QStringLiteral("mic")));
    EXPECT_TRUE(lists(manager, QStringLiteral("vmic")));
    EXPECT_FALSE(lists(manager, QStringLiteral("spk.monitor")));
    EXPECT_EQ(manager.inputMode(), AudioInputMode::systemDefault);

    const std::uint32_t mic = sourceId(*m_hal, QStringLiteral("mic"));
    const std::uint32_t paced = sourceId(*m_hal, QStringLiteral("vmic"));
    EXPECT_EQ(manager.getCurrentDevice(), mic);
    pactl({QStringLiteral("set-default-source"), QStringLiteral("vmic")});
    EXPECT_EQ(manager.getCurrentDevice(), paced);
    // A monitor as default (a desktop without microphone) is no microphone to record from.
    pactl({QStringLiteral("set-default-source"), QStringLiteral("spk.monitor")});
    EXPECT_NE(manager.getCurrentDevice(), sourceId(*m_hal, QStringLiteral("spk.monitor")));
    EXPECT_NE(manager.getCurrentDevice(), 0U);
}

TEST_F(AudioDeviceManagerSessionTest, AMicrophonePluggedInOrOutIsListedAndAnnounced) {
    AudioDeviceManager& manager = makeManager();
    const QString uid = uniqueName("plugged");
    auto microphone = loadFeedMicrophone(uid);
    ASSERT_TRUE(microphone->loaded());
    ASSERT_TRUE(eventually([&] { return lists(manager, uid); }));
    EXPECT_TRUE(eventually([&] { return m_changes >= 1; })) << "System Default mode announces every change";

    const int before = m_changes;
    microphone->unload();
    ASSERT_TRUE(eventually([&] { return !lists(manager, uid); }));
    EXPECT_TRUE(eventually([&] { return m_changes > before; }));
}

// End to end: the recording's microphone is unplugged; the manager names the next one in the user's
// priority list, and the recorder carries on in the same file from it.
TEST_F(AudioDeviceManagerSessionTest, ARecordingWhoseMicrophoneIsUnpluggedContinuesOnTheNextOne) {
    const QString uid = uniqueName("tmpmic");
    auto microphone = loadFeedMicrophone(uid);
    ASSERT_TRUE(microphone->loaded());
    PrioritizedDevice::store(
        *m_defaults, {{uid, QStringLiteral("Temporary"), 0}, {QStringLiteral("mic"), QStringLiteral("Mic"), 1}});
    m_defaults->setString(QString::fromLatin1(kAudioInputModeDefaultsKey), QStringLiteral("Prioritized"));
    AudioDeviceManager& manager = makeManager();
    const std::uint32_t temporary = sourceId(*m_hal, uid);
    ASSERT_EQ(manager.getCurrentDevice(), temporary);

    FakeClock clock;
    NotificationManager notes(clock);
    std::vector<QString> titles;
    QObject::connect(&notes, &NotificationManager::currentTitleChanged,
                     [&] { titles.push_back(*notes.currentTitle()); });
    Recorder recorder({*m_hal, manager, clock, *m_defaults, m_center, notes, ToastPresenter::none(),
                       MediaPauseHook::none(), OutputMuteHook::none()});
    const QString path = m_dir.filePath(QStringLiteral("unplugged.wav"));
    ASSERT_TRUE(QCoro::waitFor(recorder.startRecording(path)).ok());
    ASSERT_TRUE(eventually([&] { return QFileInfo(path).size() > 44 + 3200; })) << "the first microphone records";

    const QString micName = m_hal->sourceByUid(QStringLiteral("mic")).value().name;
    microphone->unload();
    ASSERT_TRUE(
        eventually([&] { return !titles.empty() && titles.back() == QStringLiteral("Switched to: ") + micName; }));
    EXPECT_EQ(manager.selectedDeviceId(), sourceId(*m_hal, QStringLiteral("mic")));

    const auto spoken = testPattern(6000, 51);
    const qint64 sizeBefore = QFileInfo(path).size();
    writeToMicrophone(spoken);
    ASSERT_TRUE(eventually([&] { return QFileInfo(path).size() >= sizeBefore + 2 * 6000; }));
    recorder.stopRecording();
    QCoro::waitFor(recorder.waitForRecordingFinalized());

    EXPECT_EQ(WavFileRepair::inspect(path).status, WavFileRepair::Status::intact);
    const auto got = AudioTestFiles::soxSamples(path);
    const auto expected = recorded(spoken);
    ASSERT_GE(got.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.end() - static_cast<std::ptrdiff_t>(expected.size())));
}

TEST(RecorderWithoutServer, ReportsTheStoppedAudioServiceAndLeavesNoFile) {
    QTemporaryDir dir;
    PulseServerOverride noServer("unix:/nonexistent/quelvox-test/pulse/native");
    auto hal = AudioHal::create();
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    NotificationCenter center;
    FakeClock clock;
    NotificationManager notes(clock);
    AudioDeviceManager manager({*hal, defaults, center, ToastPresenter::none()});
    EXPECT_TRUE(manager.availableDevices().isEmpty());
    Recorder recorder({*hal, manager, clock, defaults, center, notes, ToastPresenter::none(), MediaPauseHook::none(),
                       OutputMuteHook::none()});

    const QString path = dir.filePath(QStringLiteral("take.wav"));
    const auto started = QCoro::waitFor(recorder.startRecording(path));
    ASSERT_FALSE(started.ok());
    EXPECT_EQ(started.error(), Recorder::RecorderError::audioServiceStopped);
    QCoro::waitFor(recorder.waitForRecordingFinalized());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(recorder.audioMeter(), AudioMeter{});
}

}  // namespace
