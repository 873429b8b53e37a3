/*
 * Turns the JSON text into a TagsResponse in one pass, all or nothing: the first entry that does
 * not fit discards those already gathered.
 */
#include "polish/TagsResponse.h"

#include "polish/JsonInteger.h"

#include <nlohmann/json.hpp>

std::optional<TagsResponse> TagsResponse::decode(QByteArrayView json) {
    // With exceptions switched off, malformed text gives a discarded value; that is not an object,
    // so the check below rejects it as well.
    const auto document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!document.is_object()) {
        return std::nullopt;
    }
    const auto models = document.find("models");
    if (models == document.end() || !models->is_array()) {
        return std::nullopt;
    }
    TagsResponse response;
    for (const auto& model : *models) {
        if (!model.is_object()) {
            return std::nullopt;
        }
        const auto name = model.find("name");
        if (name == model.end() || !name->is_string()) {
            return std::nullopt;
        }
        // Two optionals are nested here: an empty outer one fails the decoding, while an empty
        // inner one means no size was given and is stored as such.
        const auto size = optionalJsonInteger(model, "size");
        if (!size) {
            return std::nullopt;
        }
        response.models << Model{QString::fromStdString(name->get<std::string>()), *size};
    }
    return response;
}
