#pragma once

#include <chrono>

// Keys and buttons this process synthesises (a paste's Ctrl+V, typed text) reach the X server through
// XTest like any other input, so our own key monitor would see them as the user's. The synthesizer
// holds a Sending scope while its events are on the way; the monitor drops XTest-device events while
// any scope is open. Thread-safe: the synthesizer and the monitor run on threads of their own.
namespace SyntheticInput {

bool isSending();

// Whether a scope was open at `moment` (steady clock): now, or during the last span in which any scope
// was open. The monitor reads events after the server has queued them, often after the synthesizer has
// closed its scope, so it asks about the event's own time rather than only about now.
bool wasSendingAt(std::chrono::steady_clock::time_point moment);

class Sending {
public:
    Sending();
    ~Sending();
    Sending(const Sending&) = delete;
    Sending& operator=(const Sending&) = delete;
};

}  // namespace SyntheticInput
