#pragma once

#include "platform/base/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One rule as it travels in a dictionary file (export, import, template, built-in packs). A file is a
// JSON array of objects with the keys "originalText", "replacementText", "isEnabled", "dateAdded" and,
// optionally, "source"; keys are matched exactly, other keys are ignored.
struct ExportedReplacement {
    // Why a file could not be decoded. It names the entry and key, never their contents, so it can
    // be logged as it stands.
    struct DecodeError {
        enum class Kind {
            notJson,      // the bytes are not JSON (or not UTF-8)
            notArray,     // the top-level value is not an array
            notObject,    // an element of the array is not an object
            missingKey,   // a required key is absent (or null)
            wrongType,    // a key holds a value of another JSON type
            invalidDate,  // "dateAdded" is not an ISO 8601 date-time with a zone
        };

        Kind kind = Kind::notJson;
        qsizetype index = -1;  // the element at fault, -1 for the whole file
        QString key;           // the key at fault, empty when none

        // Readable as it stands, for an error text shown to the user.
        QString description() const;
        // Where it went wrong, for a log line: "entry 3, key \"isEnabled\"".
        QString location() const;
    };

    QString originalText;  // one trigger or several separated by commas, exactly as the rule holds it
    QString replacementText;
    bool isEnabled = true;
    QDateTime dateAdded;
    std::optional<QString> source;  // a rule source's stored text; absent entries leave the key out

    friend bool operator==(const ExportedReplacement&, const ExportedReplacement&) = default;

    // The whole file or nothing: the first fault fails it. Dates may carry fractional seconds and any
    // zone offset ("Z", "+02:00"); a date without a zone is refused. Dates are returned in UTC.
    static Result<QList<ExportedReplacement>, DecodeError> decodeArray(const QByteArray& json);

    // Pretty-printed, keys sorted ("dateAdded", "isEnabled", "originalText", "replacementText",
    // "source"), dates in UTC to the second ("2026-01-15T00:00:00Z"). Nothing when a date is invalid:
    // such a record could not be read back.
    static std::optional<QByteArray> encodeArray(const QList<ExportedReplacement>& records);

    // The internet date-time form the files use.
    static QString dateText(const QDateTime& date);
    static std::optional<QDateTime> parseDate(const QString& text);
};
