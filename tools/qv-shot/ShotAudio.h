#pragma once

#include "tests/audio/FakeAudioHal.h"
#include "ui/settings/AudioPaneServices.h"

#include <memory>

class AudioDeviceManager;
class UserDefaults;

// The Sound & Mic tab's objects for a picture: microphones from a sound server in memory (the shot
// process has no real one), and the process's own cues and media controls, which play nothing here.
class ShotAudio {
public:
    // `withMicrophones`: a built-in microphone, a USB headset (the server's default) and a webcam;
    // otherwise none.
    ShotAudio(UserDefaults& defaults, bool withMicrophones);
    ~ShotAudio();

    AudioPaneServices& services() { return *m_services; }

private:
    FakeAudioHal m_hal;
    std::unique_ptr<AudioDeviceManager> m_devices;
    std::unique_ptr<AudioPaneServices> m_services;
};
