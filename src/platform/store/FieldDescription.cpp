/*
 * Brings field values into the one form their type has in memory, and gives the starting value and
 * SQL type of a field. canonicalFieldValue() passes the types with several accepted inputs on to a
 * helper each and settles the others itself; initialFieldValue() sends declared defaults through
 * it too.
 */
#include "platform/store/FieldDescription.h"

#include <QDateTime>
#include <QUuid>

#include <cmath>
#include <limits>

namespace {

std::optional<QVariant> canonicalUuid(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QUuid) {
        return value;
    }
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString();
        const QUuid uuid = QUuid::fromString(text);
        // fromString() answers the nil UUID for garbage too; only a written-out nil UUID may give it.
        if (uuid.isNull() && text.trimmed() != QUuid().toString(QUuid::WithoutBraces) &&
            text.trimmed() != QUuid().toString()) {
            return std::nullopt;
        }
        return QVariant::fromValue(uuid);
    }
    return std::nullopt;
}

// Numbers only: a text such as "1.5" or a bool is refused, not parsed. Infinity passes, since the
// check is for NaN alone.
std::optional<QVariant> canonicalReal(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: {
        // Refused: SQLite stores NaN as NULL, which a required column refuses and an optional one reads as absent.
        const double number = value.toDouble();
        if (std::isnan(number)) {
            return std::nullopt;
        }
        return QVariant(number);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QVariant> canonicalInteger(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return QVariant(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: {
        // Above 9223372036854775807 the cast to a signed number would turn the value negative.
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return QVariant(static_cast<qint64>(unsignedValue));
    }
    case QMetaType::Double: {
        // Whole numbers only: a silently truncated rating or count would be a wrong value, not a rounding.
        const double number = value.toDouble();
        // The bound lies under 2^53, up to which a double holds whole numbers exactly. So 3.0
        // gives 3 and 1.5 gives nothing; NaN and infinity are turned away before the cast, which
        // is undefined for them.
        if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15) {
            return std::nullopt;
        }
        return QVariant(static_cast<qint64>(number));
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

// There are three outcomes to tell apart: no result (refused), a result holding an invalid
// QVariant (absent), and a result holding a value. Testing the optional alone does not show that
// there is a value.
std::optional<QVariant> canonicalFieldValue(FieldType type, const QVariant& value) {
    if (!value.isValid()) {
        return QVariant();
    }
    switch (type) {
    case FieldType::uuid:
        return canonicalUuid(value);
    case FieldType::text:
        if (value.metaType().id() != QMetaType::QString) {
            return std::nullopt;
        }
        // A null QString would reach SQLite as NULL; an empty text is a value, not an absence.
        return QVariant(value.toString().isNull() ? QStringLiteral("") : value.toString());
    case FieldType::date: {
        if (value.metaType().id() != QMetaType::QDateTime) {
            return std::nullopt;
        }
        // An invalid date counts as absent, not as a value of the wrong type.
        const QDateTime date = value.toDateTime();
        if (!date.isValid()) {
            return QVariant();
        }
        // Rebuilding from milliseconds drops the time zone and keeps the instant: 12:00 at UTC+2
        // becomes 10:00 UTC.
        return QVariant(QDateTime::fromMSecsSinceEpoch(date.toMSecsSinceEpoch(), Qt::UTC));
    }
    case FieldType::real:
        return canonicalReal(value);
    case FieldType::integer:
        return canonicalInteger(value);
    case FieldType::boolean:
        // The numbers 0 and 1 are not taken for a boolean.
        if (value.metaType().id() == QMetaType::Bool) {
            return value;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// A declared default goes before `optional`, so an optional field with a default starts with it. A
// default that does not fit its type yields an absent value even for a required field;
// EntitySchema::validationError() reports such a default.
QVariant initialFieldValue(const FieldDescription& field) {
    if (field.schemaDefault.isValid()) {
        return canonicalFieldValue(field.type, field.schemaDefault).value_or(QVariant());
    }
    if (field.optional) {
        return {};
    }
    switch (field.type) {
    case FieldType::uuid:
        return QVariant::fromValue(QUuid());
    case FieldType::text:
        return QVariant(QStringLiteral(""));
    case FieldType::date:
        return QVariant(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    case FieldType::real:
        return QVariant(0.0);
    case FieldType::integer:
        return QVariant(qint64{0});
    case FieldType::boolean:
        return QVariant(false);
    }
    return {};
}

// Several field types share one SQL type, so a column's declared type does not tell a date from a
// real or a boolean from an integer; reading needs the field description.
QString sqlTypeName(FieldType type) {
    switch (type) {
    case FieldType::uuid:
    case FieldType::text:
        return QStringLiteral("TEXT");
    case FieldType::date:
    case FieldType::real:
        return QStringLiteral("REAL");
    case FieldType::integer:
    case FieldType::boolean:
        return QStringLiteral("INTEGER");
    }
    return QStringLiteral("TEXT");
}
