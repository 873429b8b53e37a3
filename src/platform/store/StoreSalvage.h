#pragma once

#include <QMap>
#include <QString>

class ModelStore;
class SqliteDatabase;

// Copies into a store the rows that can still be read from another database of the same layout: a
// damaged file, or one this run may not write. Each table of the target's schema is read in the order
// of its rows' identities; a row that cannot be read is skipped and the reading picks up behind it, so
// a file cut short or broken in the middle still gives every row SQLite can reach. A row is only
// copied whole, with its identity, and only where it fits the schema (present where required, a UUID
// where one belongs); columns the schema does not know are left behind.
class StoreSalvage {
public:
    // Rows copied, by entity name.
    using Counts = QMap<QString, int>;

    // Reads `source` (nothing is written to it) into `target`, whose tables must be empty. Writes in one
    // transaction: when that cannot be saved, nothing is copied and the counts are empty.
    static Counts copyRows(SqliteDatabase& source, ModelStore& target);

    // How many failed reads in a row end the reading of a table: beyond the rows a damaged page held,
    // the rest of the table is out of reach.
    static constexpr int kMaxFailedReadsInARow = 2000;
};
