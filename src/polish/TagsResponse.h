#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// Ollama's list of installed models ("models", each with a text "name" and an optional integer "size"
// in bytes). A missing "models", an entry without a text "name" or a size that is not an integer fails
// the whole decoding.
struct TagsResponse {
    struct Model {
        QString name;
        std::optional<qint64> size;
    };
    QList<Model> models;

    static std::optional<TagsResponse> decode(QByteArrayView json);
};
