#include "ui/common/FileDialogFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace {

QHash<FileDialogFolder::Purpose, QString>& lastUsed() {
    static QHash<FileDialogFolder::Purpose, QString> folders;
    return folders;
}

bool suggestsDocuments(FileDialogFolder::Purpose purpose) {
    switch (purpose) {
    case FileDialogFolder::Purpose::dictionaryImport:
    case FileDialogFolder::Purpose::dictionaryExport:
    case FileDialogFolder::Purpose::historyExport:
        return true;
    case FileDialogFolder::Purpose::modelImport:
    case FileDialogFolder::Purpose::soundImport:
        break;
    }
    return false;
}

}  // namespace

QString FileDialogFolder::startFor(Purpose purpose) {
    if (const QString last = lastUsed().value(purpose); !last.isEmpty() && QFileInfo(last).isDir()) {
        return last;
    }
    if (suggestsDocuments(purpose)) {
        // Named by the user's folders even where it was never made.
        if (const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            !documents.isEmpty() && QFileInfo(documents).isDir()) {
            return documents;
        }
    }
    return QDir::homePath();
}

void FileDialogFolder::remember(Purpose purpose, const QString& chosenFile) {
    if (!chosenFile.isEmpty()) {
        lastUsed().insert(purpose, QFileInfo(chosenFile).absolutePath());
    }
}
