#include "ShotAudio.h"

#include "audio/AudioDeviceManager.h"
#include "audio/MediaController.h"
#include "audio/PlaybackController.h"
#include "audio/SoundManager.h"
#include "audio/ToastPresenter.h"
#include "platform/base/NotificationCenter.h"

ShotAudio::ShotAudio(UserDefaults& defaults, bool withMicrophones) {
    if (withMicrophones) {
        m_hal
            .addSource(1, QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"),
                       QStringLiteral("Built-in Audio Analog Stereo"), true)
            .volume = 0.62F;
        m_hal
            .addSource(2, QStringLiteral("alsa_input.usb-Jabra_Evolve2_65-00.mono-fallback"),
                       QStringLiteral("Jabra Evolve2 65 Mono"))
            .volume = 0.35F;
        m_hal.addSource(3, QStringLiteral("alsa_input.usb-046d_HD_Pro_Webcam_C920-02.analog-stereo"),
                        QStringLiteral("HD Pro Webcam C920 Analog Stereo"));
        m_hal.defaultSourceId = 2;
    }
    m_devices = std::make_unique<AudioDeviceManager>(
        AudioDeviceManager::Services{m_hal, defaults, NotificationCenter::defaultCenter(), ToastPresenter::none()});
    m_services = std::make_unique<AudioPaneServices>(AudioPaneServices{
        .devices = *m_devices,
        .sounds = SoundManager::shared(),
        .media = MediaController::shared(),
        .playback = PlaybackController::shared(),
        .toasts = ToastPresenter::none(),
        .chooseSoundFiles = [](QWidget*) { return QStringList(); },
        .hasSoundSettings = [] { return true; },
        .openSoundSettings = [] {},
    });
}

ShotAudio::~ShotAudio() = default;
