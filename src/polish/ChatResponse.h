#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The answer of a chat-completions request: only each choice's message content is read, every other
// member is ignored. A body without "choices", or a choice without "message", does not decode.
struct ChatResponse {
    QList<std::optional<QString>> contents;  // per choice; none when "content" is missing or null

    static std::optional<ChatResponse> decode(QByteArrayView json);

    // The first choice's content; empty when there is no choice or it has no content.
    QString answer() const;
};
