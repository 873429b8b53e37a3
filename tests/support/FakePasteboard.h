#pragma once

#include "platform/desktop/Pasteboard.h"

#include <QFuture>

// A clipboard in memory: what was owned last, what a read returns (set by the test, or our own content
// while we own it) and the delivery and loss signals on demand.
class FakePasteboard final : public Pasteboard {
public:
    // What the clipboard holds while it is not ours.
    Read foreign{Read::Status::empty, {}, 0};
    QList<PasteboardContent> owned;  // every content owned, in order
    std::optional<QString> selection;

    QFuture<Read> readClipboard(Limits) override {
        if (m_current != 0) {
            return QtFuture::makeReadyFuture(Read{Read::Status::ok, m_content, m_current});
        }
        return QtFuture::makeReadyFuture(foreign);
    }
    QFuture<std::optional<QString>> readSelectedText() override { return QtFuture::makeReadyFuture(selection); }
    quint64 own(PasteboardContent content) override {
        m_content = content;
        owned << std::move(content);
        m_current = ++m_generation;
        return m_current;
    }
    void handOverToClipboardManager() override { ++handOvers; }

    // Another program asked for our content of the current generation.
    void serve(const QString& target = QStringLiteral("UTF8_STRING")) { Q_EMIT contentServed(m_current, target); }
    // Another program took the clipboard: the user copied something else.
    void copyElsewhere(PasteboardContent content) {
        const quint64 lost = m_current;
        m_current = 0;
        foreign = {Read::Status::ok, std::move(content), 0};
        Q_EMIT ownershipLost(lost);
    }
    quint64 currentGeneration() const { return m_current; }
    std::optional<QString> text() const {
        return PasteboardText::plainText(m_current != 0 ? m_content : foreign.content);
    }
    int handOvers = 0;

private:
    quint64 m_generation = 0;
    quint64 m_current = 0;
    PasteboardContent m_content;
};
