/*
 * Converts shortcuts between C++ and D-Bus: the stream operators write and read one structure in
 * the same field order, and registerTypes() hooks them into Qt for single shortcuts and lists.
 */
#include "platform/desktop/portal/PortalShortcut.h"

#include <QDBusMetaType>

void PortalShortcut::registerTypes() {
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

QList<PortalShortcut> PortalShortcut::listFrom(const QVariant& value) {
    // A nested container arrives still marshalled; anything else is cast, giving an empty list if
    // it cannot be.
    if (value.canConvert<QDBusArgument>()) {
        QList<PortalShortcut> shortcuts;
        value.value<QDBusArgument>() >> shortcuts;
        return shortcuts;
    }
    return value.value<QList<PortalShortcut>>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}
