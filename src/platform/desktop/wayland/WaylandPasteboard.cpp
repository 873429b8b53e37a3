/*
 * Adapts a WaylandClipboard to the Pasteboard interface, turning content into Qt types and back,
 * and callbacks into futures and signals. A read starts a promise, gives it to the clipboard's
 * callback and returns the future at once; the callback converts the result and finishes the
 * promise. News about content of ours goes through the listener and comes out as a signal.
 */
#include "platform/desktop/wayland/WaylandPasteboard.h"

#include "platform/desktop/wayland/WaylandClipboard.h"

#include <QMetaObject>
#include <QPointer>
#include <QPromise>

namespace {

// The explicit size keeps data with NUL bytes in it whole, and QByteArray makes its own copy, so
// the result does not depend on how long `content` lives.
PasteboardContent contentOf(const WaylandClipboard::Content& content) {
    PasteboardContent items;
    for (const WaylandClipboard::Item& item : content) {
        const QString mimeType = QString::fromStdString(item.mimeType);
        items.append({mimeType, mimeType, 8, QByteArray(item.data.data(), static_cast<qsizetype>(item.data.size()))});
    }
    return items;
}

}  // namespace

// invokeMethod() queues the call to this object's thread when the listener runs on another one.
// The pointer is looked at again inside the queued call, since time passes between posting and
// running.
WaylandPasteboard::WaylandPasteboard(QByteArray display, QObject* parent) : Pasteboard(parent) {
    QPointer<WaylandPasteboard> self(this);
    WaylandClipboard::Listener listener;
    listener.served = [self](std::uint64_t generation, const std::string& mimeType) {
        QMetaObject::invokeMethod(self, [self, generation, mimeType = QString::fromStdString(mimeType)] {
            if (self) {
                Q_EMIT self->contentServed(generation, mimeType);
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
        std::make_unique<WaylandClipboard>(display.isEmpty() ? nullptr : display.constData(), std::move(listener));
}

// Defined here because the header only declares WaylandClipboard, and unique_ptr needs the
// complete type to delete it.
WaylandPasteboard::~WaylandPasteboard() = default;

bool WaylandPasteboard::isAvailable() const {
    return m_clipboard->isAvailable();
}

// The promise is shared so that the callback can hold it after this method has returned. Should
// the callback be destroyed without having run, QPromise cancels the future instead of leaving it
// pending.
QFuture<Pasteboard::Read> WaylandPasteboard::readClipboard(Limits limits) {
    auto promise = std::make_shared<QPromise<Read>>();
    QFuture<Read> future = promise->future();
    promise->start();
    m_clipboard->read(WaylandClipboard::Selection::clipboard, limits, [promise](WaylandClipboard::ReadResult result) {
        Read read;
        read.status = result.status;
        read.ownGeneration = result.ownGeneration;
        read.content = contentOf(result.content);
        promise->addResult(std::move(read));
        promise->finish();
    });
    return future;
}

QFuture<std::optional<QString>> WaylandPasteboard::readSelectedText() {
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> future = promise->future();
    promise->start();
    m_clipboard->read(WaylandClipboard::Selection::primary, ClipboardReadLimits::selectedText(),
                      [promise](WaylandClipboard::ReadResult result) {
                          // Any status but ok becomes nullopt, so the caller learns that there is
                          // no text but not why.
                          promise->addResult(result.status == WaylandClipboard::ReadStatus::ok
                                                 ? PasteboardText::plainText(contentOf(result.content))
                                                 : std::nullopt);
                          promise->finish();
                      });
    return future;
}

// Only the target and the data of each item go along, in the order given.
quint64 WaylandPasteboard::own(PasteboardContent content) {
    WaylandClipboard::Content items;
    for (const PasteboardItem& item : content) {
        items.push_back({item.target.toStdString(),
                         std::string(item.data.constData(), static_cast<std::size_t>(item.data.size()))});
    }
    return m_clipboard->own(std::move(items));
}
