#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// One model of the JSON array that LM Studio's `lms ls --json` prints: its key, its size on disk and its
// type ("llm", "embedding", ...). An element without a text "modelKey", or with a "sizeBytes" that is
// not an integer, fails the decoding of the whole array.
struct LmsModelEntry {
    QString modelKey;
    std::optional<qint64> sizeBytes;
    std::optional<QString> type;

    static std::optional<QList<LmsModelEntry>> decodeList(QByteArrayView json);
};
