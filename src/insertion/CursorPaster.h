#pragma once

#include <QString>

#include <optional>

// Puts finished text where the user's cursor is. For now the text is handed over through the
// clipboard, ready to paste; typing it into the focused field comes with the insertion work.
class CursorPaster {
public:
    CursorPaster() = delete;

    static void pasteAtCursor(const QString& text, const std::optional<QString>& appBundleID);
    // Forgets the cursor context computed for an earlier dictation.
    static void clearCachedContext();
};
