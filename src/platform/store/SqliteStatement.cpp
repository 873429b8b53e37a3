/*
 * Runs one prepared SQLite statement: values are bound, step() advances it row by row, and the
 * column readers take values from the current row. A failed bind is not reported where it happens;
 * its code stays in m_errorCode and step() refuses to run until reset() clears it. bindField() and
 * field() are two halves of one conversion, so a change to a stored form has to be made in both.
 * To run a statement again, call reset() first and bind afterwards, because reset() also drops the
 * bindings.
 */
#include "platform/store/SqliteStatement.h"

#include <QDateTime>
#include <QUuid>

#include <sqlite3.h>

#include <cmath>
#include <utility>

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;

}  // namespace

// Takes over the statement, which the destructor finalizes. The connection is only borrowed, to
// read the error code after a failed step.
SqliteStatement::SqliteStatement(sqlite3* database, sqlite3_stmt* statement)
    : m_database(database), m_statement(statement) {}

SqliteStatement::~SqliteStatement() {
    // Finalizing a null statement does nothing, so an object that was moved from can be destroyed
    // as usual.
    sqlite3_finalize(m_statement);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_database(std::exchange(other.m_database, nullptr)),
      m_statement(std::exchange(other.m_statement, nullptr)),
      m_errorCode(other.m_errorCode) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    // Without this check a self-move would finalize the statement and then go on holding it.
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_database = std::exchange(other.m_database, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_errorCode = other.m_errorCode;
    }
    return *this;
}

void SqliteStatement::noteBind(int resultCode) {
    // The first failure wins: later binds that succeed do not hide it, and later failures do not
    // replace the code that explains the cause.
    if (resultCode != SQLITE_OK && m_errorCode == 0) {
        m_errorCode = resultCode;
    }
}

void SqliteStatement::bindNull(int parameter) {
    noteBind(sqlite3_bind_null(m_statement, parameter));
}

void SqliteStatement::bindText(int parameter, const QString& text) {
    // The bytes die with this call, hence SQLITE_TRANSIENT below, which makes SQLite take its own
    // copy.
    const QByteArray utf8 = text.toUtf8();
    // constData() is "" for an empty text, so an empty text stays text rather than becoming NULL.
    noteBind(sqlite3_bind_text64(m_statement, parameter, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8));
}

void SqliteStatement::bindReal(int parameter, double value) {
    noteBind(sqlite3_bind_double(m_statement, parameter, value));
}

void SqliteStatement::bindInteger(int parameter, qint64 value) {
    noteBind(sqlite3_bind_int64(m_statement, parameter, value));
}

void SqliteStatement::bindField(int parameter, FieldType type, const QVariant& value) {
    if (!value.isValid()) {
        bindNull(parameter);
        return;
    }
    switch (type) {
    case FieldType::uuid:
        bindText(parameter, value.toUuid().toString(QUuid::WithoutBraces));
        return;
    case FieldType::text:
        bindText(parameter, value.toString());
        return;
    case FieldType::date:
        // Dates are stored as seconds since the epoch with a fraction: 1500 ms becomes 1.5.
        bindReal(parameter, static_cast<double>(value.toDateTime().toMSecsSinceEpoch()) / kMillisecondsPerSecond);
        return;
    case FieldType::real:
        bindReal(parameter, value.toDouble());
        return;
    case FieldType::integer:
        bindInteger(parameter, value.toLongLong());
        return;
    case FieldType::boolean:
        bindInteger(parameter, value.toBool() ? 1 : 0);
        return;
    }
}

SqliteStatement::StepResult SqliteStatement::step() {
    // After a failed bind the statement would run without the intended value, so it is not run at
    // all.
    if (m_errorCode != 0) {
        return StepResult::failed;
    }
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        return StepResult::row;
    }
    if (result == SQLITE_DONE) {
        return StepResult::done;
    }
    // Read at once, since the next call on the same connection may replace the code.
    m_errorCode = sqlite3_extended_errcode(m_database);
    return StepResult::failed;
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString SqliteStatement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // Asked for after the text: sqlite3_column_text may convert the value to UTF-8, and the size
    // has to be that of the converted bytes.
    const int size = sqlite3_column_bytes(m_statement, column);
    return data != nullptr ? QString::fromUtf8(data, size) : QString();
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

void SqliteStatement::reset() {
    sqlite3_reset(m_statement);
    // sqlite3_reset keeps the bindings; without this a parameter left unbound in the next run
    // would carry the previous run's value.
    sqlite3_clear_bindings(m_statement);
    m_errorCode = 0;
}

QVariant SqliteStatement::field(int column, const FieldDescription& field) const {
    if (isNull(column)) {
        return field.optional ? QVariant() : initialFieldValue(FieldDescription{field.name, field.type, false, {}});
    }
    switch (field.type) {
    case FieldType::uuid:
        return QVariant::fromValue(QUuid::fromString(text(column)));
    case FieldType::text:
        return QVariant(text(column));
    // 1005 ms is stored as 1.005, and 1.005 * 1000 comes out just below 1005; rounding gives 1005
    // back.
    case FieldType::date: {
        // Rounded, not truncated: ms / 1000.0 is not exact in binary, and truncation would lose a millisecond.
        const auto milliseconds = static_cast<qint64>(std::llround(real(column) * kMillisecondsPerSecond));
        return QVariant(QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC));
    }
    case FieldType::real:
        return QVariant(real(column));
    case FieldType::integer:
        return QVariant(integer(column));
    case FieldType::boolean:
        return QVariant(integer(column) != 0);
    }
    return {};
}
