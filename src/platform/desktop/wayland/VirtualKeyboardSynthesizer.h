#pragma once

#include "platform/desktop/KeySynthesizer.h"

#include <QByteArray>

#include <memory>
#include <optional>

class SerialWorker;
class WaylandKeyTyper;

// KeySynthesizer as a virtual keyboard of a wlroots compositor's seat: reaches every program of the
// desktop, on a worker thread that exists only while there is something to send. The compositor tells
// no client which keys the user holds or whether Caps Lock is on, so nothing waits for modifiers (the
// focused program sees our keyboard's modifiers only, none) and Caps Lock reads as off.
class VirtualKeyboardSynthesizer final : public KeySynthesizer {
public:
    // `display` empty: $WAYLAND_DISPLAY (a name in $XDG_RUNTIME_DIR or a full path). `waylandClipboard`:
    // Quelvox's clipboard is the compositor's own (data control), which every program pastes from.
    explicit VirtualKeyboardSynthesizer(QByteArray display = {}, bool waylandClipboard = false);
    ~VirtualKeyboardSynthesizer() override;

    bool isAvailable() override;
    // Where Quelvox's clipboard is XWayland's, the compositor hands it to Wayland programs only while an
    // X window has the focus: texts are typed then, line breaks as Return.
    bool clipboardReachesFocusedProgram() const override { return m_waylandClipboard; }
    QFuture<bool> isCapsLockOn() override;
    QFuture<Outcome> typeText(const QString& text) override;
    QFuture<Outcome> pressPaste(PasteKeys keys) override;

private:
    std::unique_ptr<WaylandKeyTyper> m_typer;
    std::unique_ptr<SerialWorker> m_worker;
    std::optional<bool> m_available;
    bool m_waylandClipboard = false;
};
