/*
 * Reads a response body all or nothing: one malformed choice discards the whole body, and so do
 * broken JSON and a wrong outer shape. An empty "choices" array does decode, and `answer` then
 * gives an empty text.
 */
#include "polish/ChatResponse.h"

#include <nlohmann/json.hpp>

std::optional<ChatResponse> ChatResponse::decode(QByteArrayView json) {
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object
    // and so fails the next test.
    const auto document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!document.is_object()) {
        return std::nullopt;
    }
    const auto choices = document.find("choices");
    if (choices == document.end() || !choices->is_array()) {
        return std::nullopt;
    }
    ChatResponse response;
    for (const auto& choice : *choices) {
        if (!choice.is_object()) {
            return std::nullopt;
        }
        const auto message = choice.find("message");
        if (message == choice.end() || !message->is_object()) {
            return std::nullopt;
        }
        const auto content = message->find("content");
        if (content == message->end() || content->is_null()) {
            // Holds the place of a choice without content, so that indexes in `contents` match
            // those in "choices".
            response.contents << std::nullopt;
        } else if (content->is_string()) {
            response.contents << QString::fromStdString(content->get<std::string>());
        } else {
            return std::nullopt;
        }
    }
    return response;
}

QString ChatResponse::answer() const {
    if (contents.isEmpty() || !contents.front()) {
        return {};
    }
    return *contents.front();
}
