#include "core/NotificationType.h"

QString notificationTypeName(NotificationType type) {
    switch (type) {
    case NotificationType::info:
        return QStringLiteral("info");
    case NotificationType::success:
        return QStringLiteral("success");
    case NotificationType::warning:
        return QStringLiteral("warning");
    case NotificationType::error:
        return QStringLiteral("error");
    }
    return QStringLiteral("info");
}
