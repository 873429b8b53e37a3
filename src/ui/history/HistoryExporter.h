#pragma once

#include "platform/store/ModelResult.h"
#include "ui/history/ExportFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class DateFormatter;
class ModelContext;

// The whole history as a plain-text or CSV file. Both are UTF-8 without a byte-order mark, with single
// line feeds and none after the last line, entries newest first:
//   txt  "[" date "] " text, entries separated by one empty line;
//   csv  the header "Date,Duration,Words,Text", then per entry the quoted date, the duration with one
//        decimal, the word count and the quoted text with its quotes doubled (line breaks kept, so one
//        entry may span several lines).
// Dates come from the formatter the caller gives (the user's medium date and short time).
class HistoryExporter {
public:
    struct Entry {
        QString text;
        QDateTime timestamp;
        double duration = 0;
    };

    HistoryExporter() = delete;

    // "Quelvox History.txt" or "Quelvox History.csv".
    static QString suggestedFileName(ExportFormat format);

    static QByteArray contents(ExportFormat format, const std::vector<Entry>& entries, const DateFormatter& dates);

    // Every stored entry, newest first, whatever the list shows.
    static ModelResult<std::vector<Entry>> allEntries(ModelContext& context);

    // Writes `contents` to `path` whole or not at all: a file already there is replaced only once the new
    // one is complete. The error text says why, for the user.
    static std::optional<QString> write(const QByteArray& contents, const QString& path);
};
