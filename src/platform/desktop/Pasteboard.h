#pragma once

#include "platform/desktop/ClipboardReadLimits.h"
#include "platform/desktop/ClipboardReadStatus.h"
#include "platform/desktop/PasteboardItem.h"

#include <QFuture>
#include <QObject>

#include <optional>

// The desktop clipboard (CLIPBOARD) and the current selection (PRIMARY). Reads take the whole content,
// every flavour, within limits; owning serves content of ours until another program copies something.
// Each owned content has a generation, so callers know which of their pastes a request or a loss is about.
class Pasteboard : public QObject {
    Q_OBJECT

public:
    using Limits = ClipboardReadLimits;
    struct Read {
        using Status = ClipboardReadStatus;  // timedOut and tooLarge: `content` holds what came in time, fitted
        Status status = Status::empty;
        PasteboardContent content;
        // Non-zero when the clipboard held content of ours: that content's generation.
        quint64 ownGeneration = 0;
    };

    using QObject::QObject;

    virtual QFuture<Read> readClipboard(Limits limits) = 0;
    // The text selected right now in any program (PRIMARY); nothing when there is none.
    virtual QFuture<std::optional<QString>> readSelectedText() = 0;
    // Serves `content` as the clipboard from now on; returns its generation (never 0).
    virtual quint64 own(PasteboardContent content) = 0;
    // Offers owned content to the clipboard manager, so that it outlives this process; waits a moment.
    virtual void handOverToClipboardManager() = 0;

    // The session's clipboard, over X11.
    static Pasteboard& shared();

Q_SIGNALS:
    // A program was given our content of `generation` under `target`.
    void contentServed(quint64 generation, const QString& target);
    // Another program took the clipboard over while we served `generation`: the user copied something.
    void ownershipLost(quint64 generation);
};
