#pragma once

#include <QString>

// The session's accessibility switch: org.a11y.Status IsEnabled of org.a11y.Bus. While it is on, programs
// started from then on expose their text fields on the accessibility bus. We only ever switch it on, and
// only when the user asks: screen readers rely on it staying on.
class AccessibilitySwitch {
public:
    // A hung accessibility bus must not freeze the window that asks.
    static constexpr int kTimeoutMs = 250;

    // Switches it on over the bus connection of that name and waits for the bus's answer, so that a
    // reading right after sees the change. False when no accessibility bus took it.
    static bool turnOn(const QString& busConnectionName);
};
