#include "../../audio/PulseSession.h"
#include "audio/AudioDeviceManager.h"
#include "audio/MediaController.h"
#include "audio/PlaybackController.h"
#include "audio/ToastPresenter.h"
#include "platform/audio/AudioHal.h"
#include "platform/audio/MediaRemote.h"
#include "platform/audio/OutputMute.h"
#include "platform/base/NotificationCenter.h"
#include "ui/TestViewEnvironment.h"
#include "ui/common/TextLabel.h"
#include "ui/settings/AudioInputView.h"
#include "ui/settings/AudioPaneServices.h"
#include "ui/settings/InputLevelBlock.h"
#include "ui/settings/MicrophoneRow.h"
#include "ui/settings/MicrophoneSection.h"

#include <QRegularExpression>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>

// The Sound & Mic tab on the test session's sound server: the microphones it lists, the ones that come
// and go, its default source, and the input volume as the desktop's mixer (pactl) sets and reads it.

namespace {

using namespace PulseSession;

class SoundAndMicSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(available()) << "run inside scripts/test-session";
        m_volumeBefore = mixerPercent(QStringLiteral("mic"));
        pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")});
        m_hal = AudioHal::create();
        ASSERT_TRUE(m_hal->connectToServer().ok());
        m_devices = std::make_unique<AudioDeviceManager>(
            AudioDeviceManager::Services{*m_hal, m_env.defaults(), m_center, ToastPresenter::none()});
        m_services = std::make_unique<AudioPaneServices>(AudioPaneServices{
            .devices = *m_devices,
            .sounds = m_env.sounds(),
            .media = m_media,
            .playback = m_playback,
            .toasts = ToastPresenter::none(),
            .chooseSoundFiles = [](QWidget*) { return QStringList(); },
            .hasSoundSettings = [] { return false; },
            .openSoundSettings = [] {},
        });
    }

    void TearDown() override {
        m_view.reset();
        if (m_volumeBefore >= 0) {
            setMixerPercent(QStringLiteral("mic"), m_volumeBefore);
        }
    }

    void open() {
        m_view = std::make_unique<AudioInputView>(*m_services, m_env.defaults(), m_env.clock());
        m_view->resize(720, 1600);
        m_view->show();
        QCoreApplication::processEvents();
    }
    MicrophoneSection& microphone() { return *m_view->microphone(); }
    InputLevelBlock& level() { return *microphone().inputLevel(); }
    MicrophoneRow* row(const QString& uid) {
        for (MicrophoneRow* candidate : microphone().rows()) {
            if (candidate->device().uid == uid) {
                return candidate;
            }
        }
        return nullptr;
    }
    QString currentUid() {
        for (MicrophoneRow* candidate : microphone().rows()) {
            if (candidate->isCurrent()) {
                return candidate->device().uid;
            }
        }
        return {};
    }

    DefaultSourceRestorer m_restoreDefault;
    int m_volumeBefore = -1;
    TestViewEnvironment m_env;
    NotificationCenter m_center;
    OutputMute m_output{QStringLiteral("quelvox_unused_sink")};
    MediaController m_media{m_output, m_env.defaults(), m_env.clock(),
                            m_env.folder() + QStringLiteral("/muted-outputs")};
    MediaRemote m_remote;
    PlaybackController m_playback{m_remote, m_media, m_env.defaults(), m_env.clock()};
    std::unique_ptr<AudioHal> m_hal;
    std::unique_ptr<AudioDeviceManager> m_devices;
    std::unique_ptr<AudioPaneServices> m_services;
    std::unique_ptr<AudioInputView> m_view;
};

TEST_F(SoundAndMicSessionTest, TheListFollowsTheServersMicrophonesAndItsDefault) {
    m_devices->selectInputMode(AudioInputMode::custom);
    open();
    ASSERT_NE(row(QStringLiteral("mic")), nullptr);
    ASSERT_NE(row(QStringLiteral("vmic")), nullptr);

    // Plugged in and out while the tab is shown, without Refresh.
    const QString plugged = uniqueName("plugged");
    auto module = loadFeedMicrophone(plugged);
    EXPECT_TRUE(eventually([&] { return row(plugged) != nullptr; }));
    module.reset();
    EXPECT_TRUE(eventually([&] { return row(plugged) == nullptr; }));

    // Following the desktop's choice, every row is disabled and the default carries the mark.
    m_devices->selectInputMode(AudioInputMode::systemDefault);
    QCoreApplication::processEvents();
    EXPECT_EQ(currentUid(), QStringLiteral("mic"));
    for (MicrophoneRow* each : microphone().rows()) {
        EXPECT_FALSE(each->isEnabled()) << each->device().uid.toStdString();
    }
    pactl({QStringLiteral("set-default-source"), QStringLiteral("vmic")});
    EXPECT_TRUE(eventually([&] { return currentUid() == QStringLiteral("vmic"); }));
    ASSERT_NE(row(QStringLiteral("vmic")), nullptr);
    EXPECT_TRUE(row(QStringLiteral("vmic"))->showsSystemDefault());
}

TEST_F(SoundAndMicSessionTest, TheVolumeIsTheMixersBothWays) {
    m_devices->selectInputMode(AudioInputMode::custom);
    m_devices->selectDevice(sourceId(*m_hal, QStringLiteral("mic")));
    setMixerPercent(QStringLiteral("mic"), 100);
    open();
    ASSERT_TRUE(eventually([&] { return level().volumeText()->text() == QStringLiteral("100%"); }));

    setMixerPercent(QStringLiteral("mic"), 30);
    EXPECT_TRUE(eventually([&] { return level().volumeText()->text() == QStringLiteral("30%"); }));
    EXPECT_EQ(level().volumeSlider()->value(), 300);
    EXPECT_TRUE(level().warningRow()->isVisible()) << "below the default threshold of 50 %";

    level().volumeSlider()->setValue(800);
    EXPECT_TRUE(eventually([] { return mixerPercent(QStringLiteral("mic")) == 80; }));
    EXPECT_EQ(level().volumeText()->text(), QStringLiteral("80%"));
    EXPECT_FALSE(level().warningRow()->isVisible());

    // The mixer's own step reads back as it was set, not one less.
    setMixerPercent(QStringLiteral("mic"), 29);
    EXPECT_TRUE(eventually([&] { return level().volumeText()->text() == QStringLiteral("29%"); }))
        << level().volumeText()->text().toStdString();
}

}  // namespace
