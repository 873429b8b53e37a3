#include "ui/dictionary/DictionaryImport.h"

#include "cleanup/RuleChanges.h"
#include "cleanup/TextCharacters.h"
#include "cleanup/WordReplacement.h"
#include "platform/base/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

QUELVOX_LOGGING_CATEGORY(lcDictionaryImport, "DictionaryImport")

namespace DictionaryImport {

namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// The decoder's reason, and where in the file, counting entries from 1 as a reader of the file does.
QString describe(const ExportedReplacement::DecodeError& error) {
    QString where;
    if (error.index >= 0) {
        where = QStringLiteral("entry %1").arg(error.index + 1);
        if (!error.key.isEmpty()) {
            where += QStringLiteral(", \"%1\"").arg(error.key);
        }
    }
    return where.isEmpty() ? error.description() : error.description() + QStringLiteral(" (") + where + u')';
}

}  // namespace

Result<QList<ExportedReplacement>, TransferError> read(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return TransferError{QStringLiteral("The file couldn’t be opened because it isn’t a regular file.")};
    }
    const QString tooLarge = QStringLiteral("The file is larger than %1 MB.").arg(kMaximumFileBytes / (1024 * 1024));
    if (info.size() > kMaximumFileBytes) {
        return TransferError{tooLarge};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return TransferError{file.errorString()};
    }
    // Read no more than the limit and one byte, in case the file grew since it was looked at.
    QByteArray bytes = file.read(kMaximumFileBytes + 1);
    if (bytes.size() > kMaximumFileBytes) {
        return TransferError{tooLarge};
    }
    if (file.error() != QFileDevice::NoError) {
        return TransferError{file.errorString()};
    }
    return decode(std::move(bytes));
}

Result<QList<ExportedReplacement>, TransferError> decode(QByteArray bytes) {
    if (bytes.startsWith(kByteOrderMark)) {
        bytes.remove(0, kByteOrderMark.size());
    }
    auto entries = ExportedReplacement::decodeArray(bytes);
    if (!entries) {
        qCWarning(lcDictionaryImport).noquote() << "Import refused: malformed at" << entries.error().location();
        return TransferError{describe(entries.error())};
    }
    for (qsizetype i = 0; i < entries.value().size(); ++i) {
        if (TextCharacters::hasAtLeastCharacters(entries.value()[i].originalText, kMaximumTriggerCharacters + 1)) {
            qCWarning(lcDictionaryImport) << "Import refused: entry" << i << "has an overlong trigger";
            return TransferError{QStringLiteral("The trigger of entry %1 is longer than %2 characters.")
                                     .arg(i + 1)
                                     .arg(QLocale().toString(kMaximumTriggerCharacters))};
        }
    }
    return std::move(entries.value());
}

Result<Outcome, TransferError> importEntries(const QList<ExportedReplacement>& entries,
                                             const std::vector<WordReplacement*>& current, ModelContext& context) {
    // The rules as they stood when the import began: entries added by this import are not among them.
    QSet<QString> existing;
    for (const WordReplacement* rule : current) {
        existing.insert(rule->originalText().toLower());
    }
    Outcome outcome;
    RuleChanges changes(context);
    for (const ExportedReplacement& entry : entries) {
        if (existing.contains(entry.originalText.toLower())) {
            ++outcome.skipped;
            continue;
        }
        auto rule =
            std::make_unique<WordReplacement>(entry.originalText, entry.replacementText,
                                              WordReplacement::sourceFromText(entry.source.value_or(QString())));
        rule->setEnabled(entry.isEnabled);
        rule->setDateAdded(entry.dateAdded);
        changes.insert(std::move(rule));
        ++outcome.added;
    }
    if (const auto saved = changes.save(); !saved) {
        return TransferError{saved.error().description};
    }
    qCInfo(lcDictionaryImport) << "Imported" << outcome.added << "rules," << outcome.skipped << "skipped";
    return outcome;
}

Result<Outcome, TransferError> importFile(const QString& path, const std::vector<WordReplacement*>& current,
                                          ModelContext& context) {
    auto entries = read(path);
    if (!entries) {
        return entries.error();
    }
    return importEntries(entries.value(), current, context);
}

QString completionMessage(const Outcome& outcome) {
    return QStringLiteral("Import completed: %1 added, %2 skipped (duplicates)")
        .arg(outcome.added)
        .arg(outcome.skipped);
}

}  // namespace DictionaryImport
