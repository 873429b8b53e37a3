#include "platform/desktop/AccessibilitySwitch.h"

#include "platform/base/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

QUELVOX_LOGGING_CATEGORY(lcAccessibilitySwitch, "AccessibilitySwitch")

bool AccessibilitySwitch::turnOn(const QString& busConnectionName) {
    const QDBusConnection bus(busConnectionName);
    QDBusMessage set =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage reply = bus.call(set, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCInfo(lcAccessibilitySwitch) << "accessibility not switched on:" << reply.errorName();
        return false;
    }
    qCInfo(lcAccessibilitySwitch) << "accessibility switched on for the session";
    return true;
}
