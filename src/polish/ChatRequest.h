#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The body of a chat-completions request to LM Studio or Ollama. Encoded as compact UTF-8 JSON with the
// keys in a fixed order ("model", "messages", "temperature", "stream", "top_p", "seed", "max_tokens",
// "chat_template_kwargs", "think"); an absent optional leaves its key out rather than writing null.
struct ChatRequest {
    struct Message {
        QString role;  // "system" or "user"
        QString content;
    };

    QString model;
    QList<Message> messages;
    double temperature = 0;
    std::optional<double> topP;
    std::optional<int> seed;
    bool stream = false;
    int maxTokens = 0;
    std::optional<QList<std::pair<QString, bool>>> chatTemplateKwargs;
    std::optional<bool> think;

    QByteArray toJson() const;
};
