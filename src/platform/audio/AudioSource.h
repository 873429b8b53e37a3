#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

// One capture source of the sound server, as read at one moment.
struct AudioSource {
    // The server's index: valid while the source exists, never reused for another source during the
    // server's lifetime, but a device that is unplugged and plugged back gets a new one.
    std::uint32_t id = 0;
    // The source name ("alsa_input.usb-Blue_Yeti-00.analog-stereo"): stable across replugs and restarts,
    // so it is what a saved choice refers to.
    QString uid;
    // The description the desktop's sound settings show.
    QString name;
    // device.bus ("usb", "bluetooth", "pci", ...) and device.form_factor ("internal", "webcam",
    // "headset", ...); empty when the server does not say.
    QString bus;
    QString formFactor;
    // device.vendor.name; empty when unknown.
    QString vendor;
    // The machine's own microphone: on the PCI bus or declared internal.
    bool isBuiltIn = false;
    // A monitor repeats what a sink plays; it is listed by the server as a source but is no microphone.
    bool isMonitor = false;
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;
    // The latency the source runs with now, and the one it is configured for (its buffer size).
    std::chrono::microseconds latency{0};
    std::chrono::microseconds configuredLatency{0};
    // Input volume on AudioHal's scale (see AudioHal::sourceVolume) and the mute switch.
    float volume = 0.0F;
    bool muted = false;
};
