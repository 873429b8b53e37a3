#pragma once

class AudioHal;

// What the desktop lets the app do. Linux grants no per-app microphone access: recording is possible
// when a sound server answers and offers a real input (a monitor of an output does not count).
class Permissions {
public:
    // PermissionChecks::microphone() tells why not.
    static bool microphoneAvailable(AudioHal& hal);

    // Whether one of the sound settings programs below is installed.
    static bool hasSoundSettings();

    // Opens the desktop's sound settings, the first of a fixed list of known tools that is installed.
    // False when none is.
    static bool openSoundSettings();
};
