#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// One shortcut as the GlobalShortcuts portal passes it: an id of ours and its properties
// ("description", "preferred_trigger" going out; "trigger_description" coming back). D-Bus type (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;

    // Makes the type and its list known to Qt's D-Bus marshalling; call before the first use.
    static void registerTypes();
    // The shortcuts of a portal result ("shortcuts"), however the variant arrived.
    static QList<PortalShortcut> listFrom(const QVariant& value);
};

Q_DECLARE_METATYPE(PortalShortcut)

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);
