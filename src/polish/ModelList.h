#pragma once

#include <QByteArrayView>
#include <QStringList>

#include <optional>

// The answer of a server's model list ("data", each with a text "id"): the ids in the server's order.
// A missing "data", or an entry without a text "id", fails the whole decoding.
struct ModelList {
    QStringList ids;

    static std::optional<ModelList> decode(QByteArrayView json);
};
