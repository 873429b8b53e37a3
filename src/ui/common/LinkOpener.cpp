#include "ui/common/LinkOpener.h"

#include "core/NotificationManager.h"
#include "platform/desktop/Workspace.h"

void LinkOpener::open(const QUrl& url) {
    Workspace::openUrl(url, [url] {
        NotificationManager::shared().showNotification(notOpenedText(url), NotificationType::error, kNoteSeconds);
    });
}

QString LinkOpener::notOpenedText(const QUrl& url) {
    if (url.scheme() == QLatin1String("mailto")) {
        const QString address = url.path();
        return address.isEmpty() ? QStringLiteral("Couldn’t open a mail app")
                                 : QStringLiteral("Couldn’t open a mail app to write to ") + address;
    }
    return QStringLiteral("Couldn’t open a web browser for ") + url.toDisplayString();
}
