#include "insertion/CursorPaster.h"

#include "platform/Logging.h"

#include <QClipboard>
#include <QGuiApplication>

QUELVOX_LOGGING_CATEGORY(lcCursorPaster, "CursorPaster")

void CursorPaster::pasteAtCursor(const QString& text, const std::optional<QString>& appBundleID) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return;
    }
    clipboard->setText(text);
    qCInfo(lcCursorPaster).noquote() << "text of" << text.size() << "characters put on the clipboard for"
                                     << appBundleID.value_or(QStringLiteral("the frontmost application"));
}

void CursorPaster::clearCachedContext() {}
