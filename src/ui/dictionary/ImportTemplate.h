#pragma once

#include "platform/base/Result.h"
#include "ui/dictionary/TransferError.h"

#include <QByteArray>
#include <QString>

// The example file a user fills in to import their own rules: two entries, no sources.
namespace ImportTemplate {

inline const QString fileName = QStringLiteral("word-replacements-template.json");

// The template's exact bytes (273 of them, no final line feed).
QByteArray contents();

// Where the template goes: `downloads` when that folder exists, else the temporary folder.
QString folder(const QString& downloads);
// The user's download folder as the desktop names it (XDG_DOWNLOAD_DIR).
QString downloadFolder();

// Writes the template into `folder`, replacing an earlier one whole; the written file's path, or the
// reason it could not be written.
Result<QString, TransferError> write(const QString& folder);

}  // namespace ImportTemplate
