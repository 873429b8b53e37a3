/*
 * Copies the rows that can still be read from one database into a store, within a single
 * transaction on the target. copyRows() calls copyTable() for each entity; that finds the usable
 * columns with columnsOf(), reads rows in rowid order, drops those fitsSchema() rejects and
 * inserts the rest. A failed read does not end a table: a new SELECT starts behind the last
 * identity dealt with. The same field list sets the order everywhere: result column 0 is the rowid
 * and fields follow from 1, while in the INSERT the identity is parameter 1 and fields follow from
 * 2.
 */
#include "platform/store/StoreSalvage.h"

#include "platform/base/Logging.h"
#include "platform/store/EntitySchema.h"
#include "platform/store/ModelStore.h"
#include "platform/store/SqliteDatabase.h"

#include <QSet>
#include <QStringList>
#include <QUuid>

#include <limits>
#include <optional>

QUELVOX_LOGGING_CATEGORY(lcStoreSalvage, "ModelStore")

namespace {

// The source's column names of a table, lower-cased; nothing when the table cannot be read.
std::optional<QSet<QString>> columnsOf(SqliteDatabase& source, const QString& table) {
    auto info = source.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(SqliteDatabase::quotedIdentifier(table)));
    if (!info) {
        return std::nullopt;
    }
    QSet<QString> columns;
    while (info.value().step() == SqliteStatement::StepResult::row) {
        // Column 1 of table_info is the name. It is lower-cased because SQLite ignores ASCII case
        // in column names, and copyTable() lower-cases its side too.
        columns.insert(info.value().text(1).toLower());
    }
    if (columns.isEmpty()) {
        return std::nullopt;
    }
    return columns;
}

// Whether the row under the cursor holds every value the schema requires, in a form it can take.
bool fitsSchema(const SqliteStatement& row, const QList<FieldDescription>& fields) {
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDescription& field = fields.at(i);
        // Column 0 holds the rowid.
        const int column = i + 1;
        if (row.isNull(column)) {
            if (!field.optional) {
                return false;
            }
            continue;
        }
        // Text that is no UUID parses to a null QUuid. The other types are not checked for form,
        // as SQLite converts them on reading: the text abc reads as integer 0.
        if (field.type == FieldType::uuid && QUuid::fromString(row.text(column)).isNull()) {
            return false;
        }
    }
    return true;
}

// Copies one table; the number of rows copied, or nothing when the table cannot be copied at all.
std::optional<int> copyTable(SqliteDatabase& source, SqliteDatabase& target, const EntitySchema& entity) {
    const std::optional<QSet<QString>> columns = columnsOf(source, entity.name());
    if (!columns) {
        qCInfo(lcStoreSalvage).noquote() << "Salvage: the table" << entity.name() << "cannot be read";
        return std::nullopt;
    }
    QList<FieldDescription> fields;
    // Keeps the fields both sides have. One the source lacks is left out of the INSERT if it is
    // optional or has a default, so the target table's own column default, or NULL, fills it.
    for (const FieldDescription& field : entity.fields()) {
        if (columns->contains(field.name.toLower())) {
            fields.push_back(field);
        } else if (!field.optional && !field.schemaDefault.isValid()) {
            qCInfo(lcStoreSalvage).noquote()
                << "Salvage: the table" << entity.name() << "has no column" << field.name << "- not copied";
            // No row could supply the required value, so the table is given up before any is read.
            return std::nullopt;
        }
    }

    QStringList names;
    // Starts with the placeholder for Z_PK. With two fields the INSERT gets three placeholders,
    // and the SELECT reads the rowid and two columns.
    QStringList parameters{QStringLiteral("?")};
    for (const FieldDescription& field : fields) {
        names << SqliteDatabase::quotedIdentifier(field.name);
        parameters << QStringLiteral("?");
    }
    const QString select = QStringLiteral("SELECT rowid%1 FROM %2 WHERE rowid > ? ORDER BY rowid")
                               .arg(names.isEmpty() ? QString() : QStringLiteral(", ") + names.join(u','),
                                    SqliteDatabase::quotedIdentifier(entity.name()));
    auto insert = target.prepare(QStringLiteral("INSERT INTO %1 (\"Z_PK\"%2) VALUES (%3)")
                                     .arg(SqliteDatabase::quotedIdentifier(entity.name()),
                                          names.isEmpty() ? QString() : QStringLiteral(", ") + names.join(u','),
                                          parameters.join(u',')));
    if (!insert) {
        return std::nullopt;
    }

    int copied = 0;
    int skipped = 0;
    int failedInARow = 0;
    qint64 after = 0;  // every row up to this identity has been dealt with
    bool finished = false;
    // Each round runs a fresh SELECT from behind `after`. If rows 1 to 40 read well and the page
    // with 41 to 60 is broken, the reads with `after` at 40 to 59 fail, each moving it on by one;
    // at 60 the query finds row 61 and the failure count returns to 0.
    while (!finished && failedInARow < StoreSalvage::kMaxFailedReadsInARow) {
        auto rows = source.prepare(select);
        if (!rows) {
            break;
        }
        rows.value().bindInteger(1, after);
        while (true) {
            const auto step = rows.value().step();
            if (step == SqliteStatement::StepResult::done) {
                finished = true;
                break;
            }
            if (step == SqliteStatement::StepResult::failed) {
                // The page behind the last row read is unreadable: step over one identity and seek again.
                ++failedInARow;
                // Adding one to the largest identity would overflow, and no row can follow it
                // anyway.
                if (after == std::numeric_limits<qint64>::max()) {
                    finished = true;
                } else {
                    ++after;
                }
                break;
            }
            failedInARow = 0;
            // Moved on before the row is judged, so a row that is skipped is not read again by a
            // later SELECT.
            after = rows.value().integer(0);
            if (!fitsSchema(rows.value(), fields)) {
                ++skipped;
                continue;
            }
            SqliteStatement& row = insert.value();
            // Also clears the error of a refused row; otherwise step() would fail for every row
            // after it.
            row.reset();
            row.bindInteger(1, after);
            for (int i = 0; i < fields.size(); ++i) {
                const FieldDescription& field = fields.at(i);
                row.bindField(i + 2, field.type, rows.value().field(i + 1, field));
            }
            if (row.step() == SqliteStatement::StepResult::done) {
                ++copied;
            } else {
                // A row the target refuses, for example over a constraint, is only counted; the
                // rows inserted before it stay in the transaction.
                ++skipped;
            }
        }
    }
    qCInfo(lcStoreSalvage).noquote() << QStringLiteral("Salvage: %1 row(s) of %2 copied, %3 unusable row(s) skipped")
                                            .arg(copied)
                                            .arg(entity.name())
                                            .arg(skipped);
    return copied;
}

}  // namespace

StoreSalvage::Counts StoreSalvage::copyRows(SqliteDatabase& source, ModelStore& target) {
    // SQLite refuses a file shorter than its header says unless it may be lenient about the schema; it
    // then reads every page the file still has. Nothing is written through this connection.
    (void)source.execute(QStringLiteral("PRAGMA writable_schema=ON"));

    SqliteDatabase& destination = target.database();
    // IMMEDIATE takes the write lock now, so a target locked by another connection fails here and
    // not after the reading.
    if (!destination.execute(QStringLiteral("BEGIN IMMEDIATE"))) {
        return {};
    }
    Counts counts;
    for (const EntitySchema& entity : target.schema().entities()) {
        // A table that could not be copied has no entry in the counts, while one that was read but
        // gave no rows has an entry of 0.
        if (const std::optional<int> copied = copyTable(source, destination, entity)) {
            counts.insert(entity.name(), *copied);
        }
    }
    // A failed COMMIT can leave the transaction open, so it is rolled back to free the connection
    // for later work. The counts are dropped because none of those rows were kept.
    if (!destination.execute(QStringLiteral("COMMIT"))) {
        (void)destination.execute(QStringLiteral("ROLLBACK"));
        qCWarning(lcStoreSalvage) << "Salvage: the copied rows could not be saved";
        return {};
    }
    return counts;
}
