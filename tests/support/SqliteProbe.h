#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <sqlite3.h>

#include <vector>

// A second, independent connection to a store file, so tests check what is really on disk (and can
// lock the file or plant triggers) without going through the code under test.
class SqliteProbe {
public:
    explicit SqliteProbe(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
    }
    ~SqliteProbe() { sqlite3_close_v2(m_db); }
    SqliteProbe(const SqliteProbe&) = delete;
    SqliteProbe& operator=(const SqliteProbe&) = delete;

    // Runs one or more statements; false with error() set when SQLite refuses.
    bool execute(const QString& sql) {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            m_error = QString::fromUtf8(message != nullptr ? message : sqlite3_errmsg(m_db));
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    // Every row, each column as SQLite typed it (NULL is an invalid QVariant); empty on error.
    std::vector<QVariantList> rows(const QString& sql) {
        std::vector<QVariantList> result;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return result;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QVariantList row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                switch (sqlite3_column_type(statement, column)) {
                case SQLITE_NULL:
                    row.push_back(QVariant());
                    break;
                case SQLITE_INTEGER:
                    row.push_back(QVariant(static_cast<qint64>(sqlite3_column_int64(statement, column))));
                    break;
                case SQLITE_FLOAT:
                    row.push_back(QVariant(sqlite3_column_double(statement, column)));
                    break;
                default:
                    row.push_back(QVariant(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)))));
                    break;
                }
            }
            result.push_back(row);
        }
        sqlite3_finalize(statement);
        return result;
    }

    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql) {
        const auto all = rows(sql);
        return all.empty() || all.front().isEmpty() ? QVariant() : all.front().front();
    }

    // Column names of a table in table order.
    QStringList columnNames(const QString& table) {
        QStringList names;
        for (const QVariantList& row : rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table))) {
            names.push_back(row.at(1).toString());
        }
        return names;
    }

    // Leaves the write-ahead journal beside the file when the probe closes, as a run that ended
    // without closing its store does.
    void keepJournalOnClose() { sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }

    const QString& error() const { return m_error; }

private:
    sqlite3* m_db = nullptr;
    QString m_error;
};
