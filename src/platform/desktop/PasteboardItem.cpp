/*
 * Chooses and decodes the plain text among the flavours of one clipboard content, and builds
 * flavours of 8-bit data to offer.
 */
#include "platform/desktop/PasteboardItem.h"

namespace {

const QString kUtf8String = QStringLiteral("UTF8_STRING");
const QString kString = QStringLiteral("STRING");

}  // namespace

namespace PasteboardText {

bool isTextTarget(const QString& target) {
    return target == kUtf8String || target == kString || target == QLatin1String("TEXT") ||
           target.startsWith(QLatin1String("text/plain"));
}

std::optional<QString> plainText(const PasteboardContent& content) {
    static const QString preference[] = {kUtf8String, QStringLiteral("text/plain;charset=utf-8"), kString,
                                         QStringLiteral("TEXT"), QStringLiteral("text/plain")};
    // The outer loop runs over the preference, so the owner's order does not matter: content
    // listing STRING before UTF8_STRING still yields the UTF8_STRING item.
    for (const QString& target : preference) {
        for (const PasteboardItem& item : content) {
            if (item.target != target || item.format != 8) {
                continue;
            }
            // STRING is Latin-1; TEXT is whatever type the owner chose, compound text aside.
            if (item.type == kString) {
                return QString::fromLatin1(item.data);
            }
            // Skips this item only: a text/plain flavour further down the preference can still
            // answer.
            if (item.type == QLatin1String("COMPOUND_TEXT")) {
                continue;
            }
            return QString::fromUtf8(item.data);
        }
    }
    return std::nullopt;
}

PasteboardItem item(const QString& target, const QByteArray& data) {
    return {target, target, 8, data};
}

}  // namespace PasteboardText
