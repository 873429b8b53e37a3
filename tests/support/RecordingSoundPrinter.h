#pragma once

#include "core/RecordingSound.h"

#include <ostream>

// Readable failure messages for what is known of a recording's sound.
inline void PrintTo(RecordingSound sound, std::ostream* out) {
    switch (sound) {
    case RecordingSound::unknown:
        *out << "unknown";
        return;
    case RecordingSound::silent:
        *out << "silent";
        return;
    case RecordingSound::audible:
        *out << "audible";
        return;
    }
    *out << "RecordingSound(" << static_cast<int>(sound) << ')';
}
