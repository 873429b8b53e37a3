#include "ui/dictionary/ImportTemplate.h"

#include "ui/dictionary/DictionaryExport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ImportTemplate {

QByteArray contents() {
    return QByteArrayLiteral(
        "[\n"
        "  {\n"
        "    \"originalText\": \"gonna\",\n"
        "    \"replacementText\": \"going to\",\n"
        "    \"isEnabled\": true,\n"
        "    \"dateAdded\": \"2026-01-15T00:00:00Z\"\n"
        "  },\n"
        "  {\n"
        "    \"originalText\": \"wanna\",\n"
        "    \"replacementText\": \"want to\",\n"
        "    \"isEnabled\": true,\n"
        "    \"dateAdded\": \"2026-01-15T00:00:00Z\"\n"
        "  }\n"
        "]");
}

QString folder(const QString& downloads) {
    return !downloads.isEmpty() && QFileInfo(downloads).isDir() ? downloads : QDir::tempPath();
}

QString downloadFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

Result<QString, TransferError> write(const QString& folder) {
    const QString path = QDir(folder).filePath(fileName);
    auto written = DictionaryExport::write(path, contents());
    if (!written) {
        return written.error();
    }
    return path;
}

}  // namespace ImportTemplate
