#pragma once

#include "platform/desktop/Pasteboard.h"

#include <QByteArray>

#include <memory>

class WaylandClipboard;

// Pasteboard over the data-control clipboard of a wlroots compositor (or KDE): what native Wayland
// programs paste from. A WaylandClipboard on its own connection and thread; its news comes back to this
// object's thread as signals. Content goes by MIME type, which the X11 names of our own text flavours
// ("UTF8_STRING", "TEXT", "STRING") stand beside as they are.
class WaylandPasteboard final : public Pasteboard {
    Q_OBJECT

public:
    // `display` empty: $WAYLAND_DISPLAY.
    explicit WaylandPasteboard(QByteArray display = {}, QObject* parent = nullptr);
    ~WaylandPasteboard() override;

    // Whether the compositor offers data control.
    bool isAvailable() const;

    QFuture<Read> readClipboard(Limits limits) override;
    QFuture<std::optional<QString>> readSelectedText() override;
    quint64 own(PasteboardContent content) override;
    // Wayland has no clipboard manager: content of ours goes when Quelvox quits.
    void handOverToClipboardManager() override {}

private:
    std::unique_ptr<WaylandClipboard> m_clipboard;
};
