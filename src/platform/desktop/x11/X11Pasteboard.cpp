/*
 * Translates between the Qt-typed pasteboard items and the std::string items of an X11Clipboard,
 * and passes each request on to it. A read returns its future at once, and a callback fulfils it
 * when the clipboard delivers a result. News about owned content takes the opposite path: the
 * listener hands it to this object's thread, where it is emitted as a signal carrying the
 * generation number.
 */
#include "platform/desktop/x11/X11Pasteboard.h"

#include "platform/desktop/x11/X11Clipboard.h"

#include <QMetaObject>
#include <QPointer>
#include <QPromise>

namespace {

// Sizes are passed explicitly here and in fromItem, so binary data with zero bytes inside is
// copied whole instead of ending at the first one.
PasteboardItem toItem(const X11Clipboard::Item& item) {
    return {QString::fromStdString(item.target), QString::fromStdString(item.type), item.format,
            QByteArray(item.data.data(), static_cast<qsizetype>(item.data.size()))};
}

X11Clipboard::Item fromItem(const PasteboardItem& item) {
    return {item.target.toStdString(), item.type.toStdString(), item.format,
            std::string(item.data.constData(), static_cast<std::size_t>(item.data.size()))};
}

}  // namespace

X11Pasteboard::X11Pasteboard(QByteArray displayName, QObject* parent) : Pasteboard(parent) {
    // Each listener call uses this object as the context of invokeMethod, so the inner lambda runs
    // on the object's thread, whichever thread brought the news. The guard is tested again there
    // because the object may be gone by the time a queued call runs.
    QPointer<X11Pasteboard> self(this);
    X11Clipboard::Listener listener;
    listener.served = [self](std::uint64_t generation, const std::string& target) {
        // The target is converted into a string the lambda owns, since the reference need not
        // outlive this call.
        QMetaObject::invokeMethod(self, [self, generation, target = QString::fromStdString(target)] {
            if (self) {
                Q_EMIT self->contentServed(generation, target);
            }
        });
    };
    listener.lost = [self](std::uint64_t generation) {
        QMetaObject::invokeMethod(self, [self, generation] {
            if (self) {
                Q_EMIT self->ownershipLost(generation);
            }
        });
    };
    m_clipboard =
        std::make_unique<X11Clipboard>(displayName.isEmpty() ? nullptr : displayName.constData(), std::move(listener));
}

X11Pasteboard::~X11Pasteboard() = default;

bool X11Pasteboard::isConnected() const {
    return m_clipboard->isConnected();
}

QFuture<Pasteboard::Read> X11Pasteboard::readClipboard(Limits limits) {
    // QPromise cannot be copied, so a shared pointer keeps the callback copyable and the promise
    // alive until it has run. The future is taken and the promise started before the read is
    // issued, so the result may arrive at any moment after that.
    auto promise = std::make_shared<QPromise<Read>>();
    QFuture<Read> future = promise->future();
    promise->start();
    m_clipboard->read("CLIPBOARD", limits, [promise](X11Clipboard::ReadResult result) {
        Read read;
        read.status = result.status;
        read.ownGeneration = result.ownGeneration;
        for (const X11Clipboard::Item& item : result.content) {
            read.content.append(toItem(item));
        }
        promise->addResult(std::move(read));
        promise->finish();
    });
    return future;
}

QFuture<std::optional<QString>> X11Pasteboard::readSelectedText() {
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> future = promise->future();
    promise->start();
    m_clipboard->read("PRIMARY", ClipboardReadLimits::selectedText(), [promise](X11Clipboard::ReadResult result) {
        PasteboardContent content;
        for (const X11Clipboard::Item& item : result.content) {
            content.append(toItem(item));
        }
        // Content that came with a status other than ok is dropped, so a failed read gives nullopt
        // and not a partial text.
        promise->addResult(result.status == X11Clipboard::ReadStatus::ok ? PasteboardText::plainText(content)
                                                                         : std::nullopt);
        promise->finish();
    });
    return future;
}

quint64 X11Pasteboard::own(PasteboardContent content) {
    X11Clipboard::Content x11Content;
    for (const PasteboardItem& item : content) {
        x11Content.push_back(fromItem(item));
    }
    return m_clipboard->own(std::move(x11Content));
}

void X11Pasteboard::handOverToClipboardManager() {
    m_clipboard->handOverToManager(kHandOverLimit);
}
