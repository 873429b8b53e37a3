#pragma once

#include "platform/desktop/GlobalInput.h"
#include "platform/desktop/evdev/EvdevKeyState.h"
#include "platform/desktop/evdev/KeyboardDevices.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class KeyboardDevice;
class KeyboardDeviceMonitor;

// Global input from the keyboards' own event devices, for users who allow it (members of the "input"
// group, setting "UseKeyboardDevices"): the only route that sees a lone modifier held on every
// compositor. It reads, never grabs: keys still reach the focused program, and shortcuts are matched as
// they pass. Only the watched keys are looked at, and of the rest only that something was pressed while
// a recording key is held (a chord). Pointers are read only then, for their button presses, so that
// moving the mouse costs nothing the rest of the time. Devices that come and go are followed; one that
// fails is dropped, its held keys let go; the route fails when no keyboard is left and works again with
// the next.
class EvdevGlobalInput final : public GlobalInput {
    Q_OBJECT

public:
    struct Options {
        QString folder = KeyboardDevices::kFolder;
        // Reports devices that come and go; none: the devices found at start stay the only ones.
        std::unique_ptr<KeyboardDeviceMonitor> monitor;
        std::function<KeyboardDevices::Kind(int fd)> kindOf = KeyboardDevices::kindOf;
    };

    // Nothing, and why in `reason`, when no keyboard device can be read.
    static std::unique_ptr<EvdevGlobalInput> start(Options options, QString* reason);
    ~EvdevGlobalInput() override;

    bool isActive() const override { return !m_devices.empty(); }
    GrabOutcome grab(int grabId, QKeyCombination combination, const QString& name) override;
    void ungrab(int grabId) override;

    // Whether the user holds a modifier on any keyboard right now.
    bool isModifierHeld() const { return m_state.isModifierHeld(); }
    Modifiers heldModifiers() const override { return isModifierHeld() ? Modifiers::held : Modifiers::up; }
    // Keyboards read; pointers apart.
    std::size_t deviceCount() const { return m_devices.size(); }
    std::size_t pointerCount() const { return m_pointers.size(); }

private:
    explicit EvdevGlobalInput(Options options);
    // True when the device is a keyboard, read from now on (a pointer is kept apart).
    bool addDevice(const QString& path);
    void removeDevice(const QString& path, const QString& reason);
    void keyChangedOnDevices(GlobalKey key, bool active, double time);
    void pointerButton(std::uint16_t code, std::int32_t value, double time);
    // The kernel key code that gives `keysym` on the default keyboard layout.
    std::optional<std::uint16_t> codeOf(std::uint32_t keysym);

    Options m_options;
    EvdevKeyState m_state;
    std::map<QString, std::unique_ptr<KeyboardDevice>> m_devices;
    std::map<QString, std::unique_ptr<KeyboardDevice>> m_pointers;
    // Since when the pointers are read: what they kept from before is no chord.
    std::optional<double> m_pointersReadSince;
    std::map<QString, int> m_deviceIds;
    int m_nextDeviceId = 1;
    struct KeyTable;
    std::unique_ptr<KeyTable> m_keys;
};
