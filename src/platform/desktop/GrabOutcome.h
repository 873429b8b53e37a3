#pragma once

// What became of a request to take a key combination for the whole desktop.
enum class GrabOutcome {
    grabbed,
    inUse,       // another client holds the combination
    noKeyCode,   // no key of the loaded layout produces the keysym
    unavailable  // the monitor is not running
};
