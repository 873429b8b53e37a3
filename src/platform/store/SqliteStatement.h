#pragma once

#include "platform/store/FieldDescription.h"

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement, finalized when it goes away. Parameters and columns count from 1 and 0 as
// in SQLite; field values convert between their in-memory form and the stored form here and nowhere
// else (see FieldType).
class SqliteStatement {
public:
    enum class StepResult { row, done, failed };

    SqliteStatement(sqlite3* database, sqlite3_stmt* statement);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bindNull(int parameter);
    void bindText(int parameter, const QString& text);
    void bindReal(int parameter, double value);
    void bindInteger(int parameter, qint64 value);
    // `value` in the field type's in-memory form, or invalid for NULL.
    void bindField(int parameter, FieldType type, const QVariant& value);

    StepResult step();
    // Makes the statement ready to run again with new bindings; the error of an earlier run is forgotten.
    void reset();
    // The extended result code of the last failed step or bind, or 0.
    int errorCode() const { return m_errorCode; }

    bool isNull(int column) const;
    QString text(int column) const;
    double real(int column) const;
    qint64 integer(int column) const;
    // The column read back into the field type's in-memory form; NULL reads as absent for optional
    // fields and as the type's zero for the others.
    QVariant field(int column, const FieldDescription& field) const;

private:
    void noteBind(int resultCode);

    sqlite3* m_database = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    int m_errorCode = 0;
};
