#include "platform/base/Logging.h"

QDebug operator<<(QDebug debug, const PrivateText& text) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "<private, " << text.length() << " chars>";
    return debug;
}

void Logging::install() {
    qSetMessagePattern(
        QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} "
                       "%{if-debug}debug%{endif}%{if-info}info%{endif}%{if-warning}warning%{endif}"
                       "%{if-critical}critical%{endif}%{if-fatal}fatal%{endif} %{category}: %{message}"));
}
