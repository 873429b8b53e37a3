#pragma once

#include "cleanup/ExportedReplacement.h"
#include "platform/base/Result.h"
#include "ui/dictionary/TransferError.h"

#include <QList>
#include <QString>

#include <vector>

class ModelContext;
class WordReplacement;

// Takes a dictionary file into the store: the whole file is checked before anything is written, and
// its new rules are saved together or not at all.
namespace DictionaryImport {

// Larger files are refused unread: a dictionary of this size holds far more rules than anyone keeps.
constexpr qint64 kMaximumFileBytes = 8 * 1024 * 1024;
// No spoken trigger runs this long; a longer one is a mistake in the file.
constexpr qsizetype kMaximumTriggerCharacters = 1000;

struct Outcome {
    int added = 0;
    int skipped = 0;
};

// The entries of the file at `path`: read whole (a leading UTF-8 byte-order mark skipped), decoded and
// checked, or the reason it cannot be taken.
Result<QList<ExportedReplacement>, TransferError> read(const QString& path);
// The same for bytes already read.
Result<QList<ExportedReplacement>, TransferError> decode(QByteArray bytes);

// Adds each entry whose whole trigger text (letter case ignored) is no rule's among `current`, with
// its texts, state and date and its source (manual when it names none of the four); counts the others
// as skipped. Saves once; a failed save adds nothing.
Result<Outcome, TransferError> importEntries(const QList<ExportedReplacement>& entries,
                                             const std::vector<WordReplacement*>& current, ModelContext& context);

// read() and importEntries() in one.
Result<Outcome, TransferError> importFile(const QString& path, const std::vector<WordReplacement*>& current,
                                          ModelContext& context);

// "Import completed: 2 added, 0 skipped (duplicates)".
QString completionMessage(const Outcome& outcome);

}  // namespace DictionaryImport
