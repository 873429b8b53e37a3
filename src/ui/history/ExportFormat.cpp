#include "ui/history/ExportFormat.h"

QString exportFormatExtension(ExportFormat format) {
    switch (format) {
    case ExportFormat::txt:
        return QStringLiteral("txt");
    case ExportFormat::csv:
        return QStringLiteral("csv");
    }
    return {};
}
