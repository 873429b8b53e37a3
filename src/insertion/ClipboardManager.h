#pragma once

#include "platform/desktop/PasteboardItem.h"

#include <QString>

class Pasteboard;

// Puts dictated text on the clipboard for a paste: the plain text under every name programs ask for
// it by, HTML when it has several lines (so rich-text programs keep the line breaks), our source marker
// and, for transient content, the markers that ask clipboard managers not to keep it in their history.
struct ClipboardManager {
    ClipboardManager() = delete;

    // Owns the clipboard with the content below; always true.
    static bool setClipboard(const QString& text, bool transient, Pasteboard& pasteboard);
    // The content itself.
    static PasteboardContent content(const QString& text, bool transient);
    // "<meta charset='utf-8'><span style='white-space:pre-wrap'>" + escaped text + "</span>".
    static QString html(const QString& text);

    static inline const QString kSourceType = QStringLiteral("org.nspasteboard.source");
    static inline const QString kTransientType = QStringLiteral("org.nspasteboard.TransientType");
    static inline const QString kPasswordManagerHint = QStringLiteral("x-kde-passwordManagerHint");
    static inline const QString kOwnIdentifier = QStringLiteral("com.quelvox.app");
};
