/*
 * Decodes the model list all or nothing: the first element that breaks a rule discards those read
 * before it. An empty array is a valid, empty list, which callers can tell from a failure.
 */
#include "polish/LmsModelEntry.h"

#include "polish/JsonInteger.h"

#include <nlohmann/json.hpp>

std::optional<QList<LmsModelEntry>> LmsModelEntry::decodeList(QByteArrayView json) {
    const auto document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!document.is_array()) {
        return std::nullopt;
    }
    QList<LmsModelEntry> entries;
    for (const auto& element : document) {
        if (!element.is_object()) {
            return std::nullopt;
        }
        const auto key = element.find("modelKey");
        if (key == element.end() || !key->is_string()) {
            return std::nullopt;
        }
        const auto size = optionalJsonInteger(element, "sizeBytes");
        // Tests the outer optional only. A missing or null size passes as none, while a text such
        // as "12" fails the list.
        if (!size) {
            return std::nullopt;
        }
        LmsModelEntry entry{QString::fromStdString(key->get<std::string>()), *size, std::nullopt};
        const auto type = element.find("type");
        if (type != element.end() && type->is_string()) {
            entry.type = QString::fromStdString(type->get<std::string>());
        } else if (type != element.end() && !type->is_null()) {
            return std::nullopt;
        }
        entries << entry;
    }
    return entries;
}
