#pragma once

#include "platform/desktop/Pasteboard.h"

#include <QByteArray>

#include <memory>

class X11Clipboard;

// Pasteboard over X11 selections: an X11Clipboard on its own connection and thread; its news comes
// back to this object's thread as signals.
class X11Pasteboard final : public Pasteboard {
    Q_OBJECT

public:
    // `displayName` empty: $DISPLAY.
    explicit X11Pasteboard(QByteArray displayName = {}, QObject* parent = nullptr);
    ~X11Pasteboard() override;

    bool isConnected() const;

    QFuture<Read> readClipboard(Limits limits) override;
    QFuture<std::optional<QString>> readSelectedText() override;
    quint64 own(PasteboardContent content) override;
    void handOverToClipboardManager() override;

    // How long quitting waits for the clipboard manager to take our content.
    static constexpr std::chrono::milliseconds kHandOverLimit{1000};

private:
    std::unique_ptr<X11Clipboard> m_clipboard;
};
