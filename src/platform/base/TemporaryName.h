#pragma once

#include <QChar>
#include <QStringView>

// QTemporaryFile replaces the "XXXXXX" that ends its template with six ASCII letters. A name of exactly
// that form after `prefix` and a dash is a file we began to write under a temporary name and never
// renamed: what a process killed in the middle of a write leaves behind.
inline bool isTemporaryNameFor(QStringView name, QStringView prefix) {
    constexpr qsizetype kPlaceholderLength = 6;
    if (name.size() != prefix.size() + 1 + kPlaceholderLength || !name.startsWith(prefix) ||
        name[prefix.size()] != u'-') {
        return false;
    }
    for (const QChar c : name.last(kPlaceholderLength)) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) {
            return false;
        }
    }
    return true;
}
