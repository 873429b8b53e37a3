#pragma once

#include "platform/base/Result.h"
#include "ui/dictionary/TransferError.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class WordReplacement;

// The dictionary as a file: every rule in the order given, as the import and the packs read it, and
// the file written where the user chose.
namespace DictionaryExport {

// The name the save dialog proposes.
inline const QString proposedFileName = QStringLiteral("word-replacements.json");

// Each rule with its trigger, replacement, state, date and stored source; nothing when a rule's date
// cannot be written.
std::optional<QByteArray> exportData(const std::vector<WordReplacement*>& rules);

// Writes `data` to `path` whole or not at all: an existing file is replaced only once the new one is
// complete. The error is the reason, as the file system gives it.
Result<void, TransferError> write(const QString& path, const QByteArray& data);

}  // namespace DictionaryExport
