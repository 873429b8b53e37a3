#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// How a record field is kept in the store. Each type has exactly one in-memory form, so that a value
// read back from the file compares equal to the value that was written:
//   uuid    QUuid      TEXT, canonical lowercase without braces
//   text    QString    TEXT (never NULL for a present value, an empty text stays empty)
//   date    QDateTime  REAL seconds since the Unix epoch, millisecond precision, read back in UTC
//   real    double     REAL (never NaN, which SQLite would turn into NULL)
//   integer qint64     INTEGER
//   boolean bool       INTEGER 0 or 1
enum class FieldType { uuid, text, date, real, integer, boolean };

// An index the store keeps on a field, for fetches that would otherwise read every row:
//   sorted     an ordinary index, for sorting by the field and ranges of it
//   substring  a trigram full-text index of a text field, for `contains` searches (see SubstringIndex)
enum class FieldIndex { none, sorted, substring };

struct FieldDescription {
    QString name;
    FieldType type = FieldType::text;
    bool optional = false;
    // The default the schema declares: it goes into the table definition and is the value a fresh
    // record starts with. Invalid for fields that declare none.
    QVariant schemaDefault = {};
    FieldIndex index = FieldIndex::none;
};

// `value` in the field type's in-memory form; an invalid QVariant (absent) stays invalid. Nothing
// when the value cannot stand for the type (a text for a date, 1.5 for an integer, a malformed UUID).
std::optional<QVariant> canonicalFieldValue(FieldType type, const QVariant& value);

// The value a non-optional field holds before anything is assigned: its declared default, else the
// type's zero (nil UUID, empty text, the epoch, 0, false). Optional fields without a default start absent.
QVariant initialFieldValue(const FieldDescription& field);

// The declared type used in table definitions ("TEXT", "REAL", "INTEGER").
QString sqlTypeName(FieldType type);
