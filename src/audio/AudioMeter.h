#pragma once

#include <functional>

// The input level the indicators, the sidebar waveform and the dashboard needle show while a
// dictation records: the engine's two dB readings mapped to 0…1. (0, 0) means "not recording".
struct AudioMeter {
    // dB readings at or below this show as an empty meter; 0 dB and above as a full one.
    static constexpr float kFloorDb = -60.0f;
    // A mapped average under this gets the idle flicker, so a silent or not yet running input
    // still looks alive.
    static constexpr double kFlickerThreshold = 0.02;  // compared with the widened value
    static constexpr double kFlickerLow = 0.01;
    static constexpr double kFlickerHigh = 0.04;
    // The flicker's peak stands a little above its average, as a real signal's would.
    static constexpr double kFlickerPeakFactor = 1.3;
    // A mapped average above this (about −59.4 dB) counts as having heard audio.
    static constexpr float kAudioPresenceThreshold = 0.01f;

    // Returns a value drawn uniformly from the closed range [low, high].
    using UniformDraw = std::function<double(double low, double high)>;

    double averagePower = 0.0;
    double peakPower = 0.0;

    friend bool operator==(const AudioMeter&, const AudioMeter&) = default;

    // (x + 60) ÷ 60 in single precision, 0 below −60 dB, 1 from 0 dB up. A reading that is not a
    // number (a device that delivered NaN samples) shows as empty rather than poisoning the display.
    static float normalizedPower(float decibels);

    // The published value of one refresh while recording, flicker included.
    static AudioMeter fromLevels(float averagePowerDb, float peakPowerDb, const UniformDraw& draw);
    static AudioMeter fromLevels(float averagePowerDb, float peakPowerDb);

    // Whether a refresh with this average reading has heard audio; decided before any flicker.
    static bool indicatesAudio(float averagePowerDb);

    // Draws from the process's shared random generator.
    static double systemUniformDraw(double low, double high);
};
