#include "ui/common/ActionText.h"

namespace ActionText {

QString literal(const QString& text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace ActionText
