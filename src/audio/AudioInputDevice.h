#pragma once

#include <QString>

#include <cstdint>

// One microphone as the device manager lists it.
struct AudioInputDevice {
    std::uint32_t id = 0;  // the sound server's source index: valid while the source exists
    QString uid;           // the source name: what a saved choice refers to
    QString name;          // the description the desktop's sound settings show

    friend bool operator==(const AudioInputDevice&, const AudioInputDevice&) = default;
};
