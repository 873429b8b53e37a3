#pragma once

// One moment of the tray image: everything its drawing depends on.
struct TrayFrame {
    double progress = 0;  // 0 = the resting look, 1 = the full active look
    double time = 0;      // seconds on a monotonic clock
    double level = 0;     // the input level, 0…1
    bool transcribing = false;
    bool dark = true;  // the desktop prefers dark: a light resting microphone
};
