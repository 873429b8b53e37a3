/*
 * Maps decibel readings onto the 0…1 scale of a level display. Both fromLevels() overloads and
 * indicatesAudio() go through normalizedPower(), but flicker is added only in fromLevels(), so a
 * meter that moves can still count as having heard nothing.
 */
#include "audio/AudioMeter.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

float AudioMeter::normalizedPower(float decibels) {
    if (std::isnan(decibels) || decibels < kFloorDb) {
        return 0.0f;
    }
    if (decibels >= 0.0f) {
        return 1.0f;
    }
    // At −45 dB this gives (−45 + 60) / 60 = 0.25.
    return (decibels - kFloorDb) / -kFloorDb;
}

AudioMeter AudioMeter::fromLevels(float averagePowerDb, float peakPowerDb, const UniformDraw& draw) {
    double average = static_cast<double>(normalizedPower(averagePowerDb));
    double peak = static_cast<double>(normalizedPower(peakPowerDb));
    if (average < kFlickerThreshold) {
        const double flicker = draw(kFlickerLow, kFlickerHigh);
        // max() lets the draw raise a value but not lower it: with a draw of 0.03, an average of
        // 0.015 becomes 0.03 and a peak of 0.02 becomes 0.039.
        average = std::max(average, flicker);
        peak = std::max(peak, kFlickerPeakFactor * flicker);
    }
    return AudioMeter{average, peak};
}

AudioMeter AudioMeter::fromLevels(float averagePowerDb, float peakPowerDb) {
    return fromLevels(averagePowerDb, peakPowerDb, &AudioMeter::systemUniformDraw);
}

bool AudioMeter::indicatesAudio(float averagePowerDb) {
    return normalizedPower(averagePowerDb) > kAudioPresenceThreshold;
}

double AudioMeter::systemUniformDraw(double low, double high) {
    // 2^53 + 1 equally likely steps reach both ends of the range, which a plain [0, 1) draw never does.
    constexpr quint64 kSteps = quint64{1} << 53;
    const quint64 step = QRandomGenerator::global()->bounded(kSteps + 1);
    return low + (high - low) * (static_cast<double>(step) / static_cast<double>(kSteps));
}
