#include "ui/dictionary/DictionaryExport.h"

#include "cleanup/ExportedReplacement.h"
#include "cleanup/WordReplacement.h"

#include <QSaveFile>

namespace DictionaryExport {

std::optional<QByteArray> exportData(const std::vector<WordReplacement*>& rules) {
    QList<ExportedReplacement> records;
    records.reserve(static_cast<qsizetype>(rules.size()));
    for (const WordReplacement* rule : rules) {
        records.push_back(ExportedReplacement{rule->originalText(), rule->replacementText(), rule->isEnabled(),
                                              rule->dateAdded(), rule->sourceRaw()});
    }
    return ExportedReplacement::encodeArray(records);
}

Result<void, TransferError> write(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return TransferError{file.errorString()};
    }
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return TransferError{reason};
    }
    if (!file.commit()) {
        return TransferError{file.errorString()};
    }
    return {};
}

}  // namespace DictionaryExport
