#include "platform/desktop/evdev/EvdevGlobalInput.h"

#include "platform/base/Logging.h"
#include "platform/desktop/KeySyms.h"
#include "platform/desktop/evdev/KeyboardDevice.h"
#include "platform/desktop/evdev/KeyboardDeviceMonitor.h"

#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>

#include <unistd.h>

QUELVOX_LOGGING_CATEGORY(lcEvdevInput, "GlobalInput")

namespace {

// XKB numbers keys 8 above the kernel.
constexpr std::uint32_t kXkbKeycodeOffset = 8;

}  // namespace

// The keysyms of the default layout by kernel key code, compiled on the first shortcut.
struct EvdevGlobalInput::KeyTable {
    std::map<std::uint32_t, std::uint16_t> codeOfKeysym;
};

std::unique_ptr<EvdevGlobalInput> EvdevGlobalInput::start(Options options, QString* reason) {
    const KeyboardDevices::Access access = KeyboardDevices::access(options.folder);
    if (access != KeyboardDevices::Access::granted) {
        if (reason) {
            *reason = access == KeyboardDevices::Access::denied ? QStringLiteral("no access to the keyboard devices")
                                                                : QStringLiteral("no keyboard devices");
        }
        return nullptr;
    }
    std::unique_ptr<EvdevGlobalInput> input(new EvdevGlobalInput(std::move(options)));
    for (const QString& path : KeyboardDevices::eventNodes(input->m_options.folder)) {
        input->addDevice(path);
    }
    if (input->m_devices.empty()) {
        if (reason) {
            *reason = QStringLiteral("no keyboard among the readable devices");
        }
        return nullptr;
    }
    qCInfo(lcEvdevInput) << "reading" << input->m_devices.size() << "keyboard device(s)";
    return input;
}

EvdevGlobalInput::EvdevGlobalInput(Options options)
    : m_options(std::move(options)),
      m_state(EvdevKeyState::Callbacks{
          .keyChanged = [this](GlobalKey key, bool active, double time) { keyChangedOnDevices(key, active, time); },
          .grabbedKeyChanged = [this](int grabId, bool pressed,
                                      double time) { Q_EMIT grabbedKeyChanged(grabId, pressed, time); },
          .otherPressed = [this](double time) { Q_EMIT otherInputPressed(time); },
      }) {
    if (m_options.monitor) {
        connect(m_options.monitor.get(), &KeyboardDeviceMonitor::deviceAdded, this, [this](const QString& path) {
            const bool hadNone = m_devices.empty();
            if (addDevice(path) && hadNone) {
                Q_EMIT routeReady();
            }
        });
        connect(m_options.monitor.get(), &KeyboardDeviceMonitor::deviceRemoved, this,
                [this](const QString& path) { removeDevice(path, QStringLiteral("it was removed")); });
    }
}

EvdevGlobalInput::~EvdevGlobalInput() = default;

void EvdevGlobalInput::keyChangedOnDevices(GlobalKey key, bool active, double time) {
    const bool reading = m_state.isChordable();
    if (reading != m_pointersReadSince.has_value()) {
        m_pointersReadSince = reading ? std::optional<double>(time) : std::nullopt;
        for (const auto& [path, pointer] : m_pointers) {
            pointer->setReading(reading);
        }
    }
    Q_EMIT keyChanged(key, active, time);
}

void EvdevGlobalInput::pointerButton(std::uint16_t code, std::int32_t value, double time) {
    // Presses of mouse buttons only: a wheel turns as relative motion and a finger on a touchpad as a
    // tool "button", neither of them a click. None from before the recording key went down.
    if (value == 1 && code >= BTN_MOUSE && code < BTN_JOYSTICK && m_pointersReadSince && time >= *m_pointersReadSince) {
        m_state.feedButton(time);
    }
}

bool EvdevGlobalInput::addDevice(const QString& path) {
    if (m_devices.count(path) > 0 || m_pointers.count(path) > 0) {
        return false;
    }
    const int fd = KeyboardDevices::open(path);
    if (fd < 0) {
        return false;
    }
    const KeyboardDevices::Kind kind = m_options.kindOf ? m_options.kindOf(fd) : KeyboardDevices::Kind::other;
    if (kind == KeyboardDevices::Kind::other) {
        ::close(fd);
        return false;
    }
    auto device = std::make_unique<KeyboardDevice>(path, fd);
    connect(device.get(), &KeyboardDevice::lost, this, [this, path](const QString& reason) {
        // Not from inside the device's own signal: it is deleted here.
        QMetaObject::invokeMethod(
            this, [this, path, reason] { removeDevice(path, reason); }, Qt::QueuedConnection);
    });
    if (kind == KeyboardDevices::Kind::pointer) {
        device->setReading(m_pointersReadSince.has_value());
        connect(device.get(), &KeyboardDevice::keyEvent, this, &EvdevGlobalInput::pointerButton);
        m_pointers[path] = std::move(device);
        qCInfo(lcEvdevInput).noquote() << "reading the buttons of pointer" << path << "while a recording key is held";
        return false;
    }
    const int id = m_nextDeviceId++;
    m_deviceIds[path] = id;
    connect(device.get(), &KeyboardDevice::keyEvent, this,
            [this, id](std::uint16_t code, std::int32_t value, double time) {
                const bool wasHeld = m_state.isModifierHeld();
                m_state.feed(id, code, value, time);
                if (m_state.isModifierHeld() != wasHeld) {
                    Q_EMIT heldModifiersChanged();
                }
            });
    connect(device.get(), &KeyboardDevice::stateLost, this, [this, id](double time) {
        m_state.releaseDevice(id, time);
        Q_EMIT heldModifiersChanged();
    });
    m_devices[path] = std::move(device);
    qCInfo(lcEvdevInput).noquote() << "reading keyboard" << path;
    return true;
}

void EvdevGlobalInput::removeDevice(const QString& path, const QString& reason) {
    if (m_pointers.erase(path) > 0) {
        qCInfo(lcEvdevInput).noquote() << "dropped pointer" << path << "-" << reason;
        return;
    }
    const auto found = m_devices.find(path);
    if (found == m_devices.end()) {
        return;
    }
    qCInfo(lcEvdevInput).noquote() << "dropped keyboard" << path << "-" << reason;
    m_state.releaseDevice(m_deviceIds[path], steadyNow());
    Q_EMIT heldModifiersChanged();
    m_devices.erase(found);
    m_deviceIds.erase(path);
    if (m_devices.empty()) {
        Q_EMIT routeFailed(QStringLiteral("no keyboard device is left to read"));
    }
}

std::optional<std::uint16_t> EvdevGlobalInput::codeOf(std::uint32_t keysym) {
    if (!m_keys) {
        m_keys = std::make_unique<KeyTable>();
        xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // The layout named by XKB_DEFAULT_LAYOUT and friends, else XKB's default.
        xkb_keymap* keymap =
            context ? xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
        if (keymap) {
            for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
                for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(keymap, code, 0); ++level) {
                    const xkb_keysym_t* syms = nullptr;
                    const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
                    for (int i = 0; i < count; ++i) {
                        // The first key that gives a keysym wins, lower levels first.
                        m_keys->codeOfKeysym.emplace(syms[i], static_cast<std::uint16_t>(code - kXkbKeycodeOffset));
                    }
                }
            }
            xkb_keymap_unref(keymap);
        }
        if (context) {
            xkb_context_unref(context);
        }
    }
    const auto found = m_keys->codeOfKeysym.find(keysym);
    return found == m_keys->codeOfKeysym.end() ? std::nullopt : std::optional<std::uint16_t>(found->second);
}

GrabOutcome EvdevGlobalInput::grab(int grabId, QKeyCombination combination, const QString&) {
    const auto sym = KeySyms::fromQtKey(combination.key());
    const std::optional<std::uint16_t> code = sym ? codeOf(*sym) : std::nullopt;
    if (!code) {
        m_state.removeShortcut(grabId);
        return GrabOutcome::noKeyCode;
    }
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    unsigned mask = 0;
    mask |= (modifiers & Qt::ShiftModifier) ? EvdevKeyState::shift : 0U;
    mask |= (modifiers & Qt::ControlModifier) ? EvdevKeyState::control : 0U;
    mask |= (modifiers & Qt::AltModifier) ? EvdevKeyState::alt : 0U;
    mask |= (modifiers & Qt::MetaModifier) ? EvdevKeyState::super : 0U;
    m_state.setShortcut(grabId, {*code, mask});
    return GrabOutcome::grabbed;
}

void EvdevGlobalInput::ungrab(int grabId) {
    m_state.removeShortcut(grabId);
}
