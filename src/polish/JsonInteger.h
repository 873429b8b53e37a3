#pragma once

#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

// An optional integer member of a decoded object: the outer none means the member is there but is not
// an integer (the caller's whole decoding fails); an inner none means it is missing or null. A whole
// number written with a fraction (4.0) counts as an integer, as the servers' own decoders take it.
inline std::optional<std::optional<qint64>> optionalJsonInteger(const nlohmann::json& object, const char* key) {
    const auto member = object.find(key);
    if (member == object.end() || member->is_null()) {
        return std::optional<qint64>();
    }
    if (member->is_number_unsigned()) {
        const auto value = member->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return std::optional<qint64>(static_cast<qint64>(value));
    }
    if (member->is_number_integer()) {
        return std::optional<qint64>(member->get<std::int64_t>());
    }
    if (member->is_number_float()) {
        const double value = member->get<double>();
        if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 9.0e18) {
            return std::optional<qint64>(static_cast<qint64>(value));
        }
    }
    return std::nullopt;
}
