#include "insertion/ClipboardManager.h"

#include "platform/desktop/Pasteboard.h"

namespace {

bool isLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xff) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString ClipboardManager::html(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1String("&"), QLatin1String("&amp;"));
    escaped.replace(QLatin1String("<"), QLatin1String("&lt;"));
    escaped.replace(QLatin1String(">"), QLatin1String("&gt;"));
    escaped.replace(QLatin1String("\n"), QLatin1String("<br>"));
    return QStringLiteral("<meta charset='utf-8'><span style='white-space:pre-wrap'>") + escaped +
           QStringLiteral("</span>");
}

PasteboardContent ClipboardManager::content(const QString& text, bool transient) {
    using PasteboardText::item;
    const QByteArray utf8 = text.toUtf8();
    PasteboardContent content{item(QStringLiteral("UTF8_STRING"), utf8),
                              item(QStringLiteral("text/plain;charset=utf-8"), utf8),
                              item(QStringLiteral("text/plain"), utf8)};
    // The old names: TEXT in UTF-8, STRING only for text that Latin-1 can hold.
    content.append({QStringLiteral("TEXT"), QStringLiteral("UTF8_STRING"), 8, utf8});
    if (isLatin1(text)) {
        content.append(item(QStringLiteral("STRING"), text.toLatin1()));
    }
    if (text.contains(QLatin1Char('\n'))) {
        content.append(item(QStringLiteral("text/html"), html(text).toUtf8()));
    }
    content.append(item(kSourceType, kOwnIdentifier.toUtf8()));
    if (transient) {
        content.append(item(kTransientType, QByteArray()));
        content.append(item(kPasswordManagerHint, QByteArrayLiteral("secret")));
    }
    return content;
}

bool ClipboardManager::setClipboard(const QString& text, bool transient, Pasteboard& pasteboard) {
    pasteboard.own(content(text, transient));
    return true;
}
