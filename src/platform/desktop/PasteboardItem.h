#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One flavour of clipboard content as X11 carries it: the target it is served under ("UTF8_STRING",
// "text/html", "image/png"), the type the owner gave the data, the unit size and the bytes (format 32:
// 32-bit values in this machine's byte order).
struct PasteboardItem {
    QString target;
    QString type;
    int format = 8;
    QByteArray data;

    friend bool operator==(const PasteboardItem&, const PasteboardItem&) = default;
};

using PasteboardContent = QList<PasteboardItem>;

namespace PasteboardText {

// The targets plain text goes by.
bool isTextTarget(const QString& target);
// The plain text of the content, decoded from the best text flavour; nothing when it has none.
std::optional<QString> plainText(const PasteboardContent& content);
// A flavour of `data` under `target`, typed as itself.
PasteboardItem item(const QString& target, const QByteArray& data);

}  // namespace PasteboardText
