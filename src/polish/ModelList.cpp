/*
 * Parses a server's JSON into a ModelList, giving up with nullopt at the first part of the wrong
 * shape.
 */
#include "polish/ModelList.h"

#include <nlohmann/json.hpp>

std::optional<ModelList> ModelList::decode(QByteArrayView json) {
    // With exceptions turned off, broken JSON yields a discarded value, which is no object and
    // fails the next test.
    const auto document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!document.is_object()) {
        return std::nullopt;
    }
    const auto data = document.find("data");
    if (data == document.end() || !data->is_array()) {
        return std::nullopt;
    }
    ModelList list;
    for (const auto& model : *data) {
        if (!model.is_object()) {
            return std::nullopt;
        }
        const auto id = model.find("id");
        if (id == model.end() || !id->is_string()) {
            return std::nullopt;
        }
        list.ids << QString::fromStdString(id->get<std::string>());
    }
    return list;
}
