#include "ui/history/HistoryExporter.h"

#include "core/Transcription.h"
#include "core/WordCount.h"
#include "platform/base/DateFormatter.h"
#include "platform/store/ModelContext.h"

#include <QSaveFile>

QString HistoryExporter::suggestedFileName(ExportFormat format) {
    return QStringLiteral("Quelvox History.") + exportFormatExtension(format);
}

QByteArray HistoryExporter::contents(ExportFormat format, const std::vector<Entry>& entries,
                                     const DateFormatter& dates) {
    QString text;
    switch (format) {
    case ExportFormat::txt:
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i > 0) {
                text += QStringLiteral("\n\n");
            }
            text += u'[' + dates.string(entries[i].timestamp) + QStringLiteral("] ") + entries[i].text;
        }
        break;
    case ExportFormat::csv:
        text = QStringLiteral("Date,Duration,Words,Text");
        for (const Entry& entry : entries) {
            QString quotedText = entry.text;
            quotedText.replace(u'"', QStringLiteral("\"\""));
            // asprintf ignores the locale: the duration always has a decimal point, never a comma, which
            // would also split the field.
            text += QStringLiteral("\n\"") + dates.string(entry.timestamp) + QStringLiteral("\",") +
                    QString::asprintf("%.1f", entry.duration) + u',' + QString::number(WordCount::of(entry.text)) +
                    QStringLiteral(",\"") + quotedText + u'"';
        }
        break;
    }
    return text.toUtf8();
}

ModelResult<std::vector<HistoryExporter::Entry>> HistoryExporter::allEntries(ModelContext& context) {
    auto rows = context.fetchValues<Transcription>(
        {.sortBy = {{QStringLiteral("timestamp"), SortDescriptor::Order::descending}}},
        {QStringLiteral("text"), QStringLiteral("timestamp"), QStringLiteral("duration")});
    if (!rows) {
        return rows.error();
    }
    std::vector<Entry> entries;
    entries.reserve(rows.value().size());
    for (const QVariantList& values : rows.value()) {
        entries.push_back(Entry{values[0].toString(), values[1].toDateTime(), values[2].toDouble()});
    }
    return entries;
}

std::optional<QString> HistoryExporter::write(const QByteArray& contents, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (file.write(contents) != contents.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}
