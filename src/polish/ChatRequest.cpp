/*
 * Builds the request body member by member and serialises it in one go. `ordered_json` keeps the
 * order of insertion, so the order of the statements is the order of the keys in the output; with
 * plain `json` they would be sorted by name.
 */
#include "polish/ChatRequest.h"

#include <nlohmann/json.hpp>

QByteArray ChatRequest::toJson() const {
    using Json = nlohmann::ordered_json;
    Json body = Json::object();
    body["model"] = model.toStdString();
    Json list = Json::array();
    for (const Message& message : messages) {
        Json entry = Json::object();
        entry["role"] = message.role.toStdString();
        entry["content"] = message.content.toStdString();
        list.push_back(std::move(entry));
    }
    body["messages"] = std::move(list);
    body["temperature"] = temperature;
    body["stream"] = stream;
    // Tests for presence, not for truth: a `topP` of 0, a `seed` of 0 or a `think` of false is
    // still written.
    if (topP) {
        body["top_p"] = *topP;
    }
    if (seed) {
        body["seed"] = *seed;
    }
    body["max_tokens"] = maxTokens;
    if (chatTemplateKwargs) {
        Json kwargs = Json::object();
        for (const auto& [key, value] : *chatTemplateKwargs) {
            // A key that occurs twice keeps its first place and takes the last value. A list that
            // is present but empty gives an empty object.
            kwargs[key.toStdString()] = value;
        }
        body["chat_template_kwargs"] = std::move(kwargs);
    }
    if (think) {
        body["think"] = *think;
    }
    // QString::toStdString always gives valid UTF-8, so replacing never actually happens; it keeps dump()
    // from throwing should that ever change.
    const std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}
