#pragma once

// Keys and buttons this process synthesises (a paste's Ctrl+V, typed text) reach the X server through
// XTest like any other input, so our own key monitor would see them as the user's. The synthesizer
// holds a Sending scope while its events are on the way; the monitor drops XTest-device events while
// any scope is open. Thread-safe: the synthesizer and the monitor run on threads of their own.
namespace SyntheticInput {

bool isSending();

class Sending {
public:
    Sending();
    ~Sending();
    Sending(const Sending&) = delete;
    Sending& operator=(const Sending&) = delete;
};

}  // namespace SyntheticInput
