#pragma once

#include "platform/desktop/portal/PortalShortcut.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

class FakeShortcutsAdaptor;

// A desktop's portal back-end as xdg-desktop-portal talks to it, for the real portal to forward to:
// the GlobalShortcuts implementation. It binds what it is asked, describing each trigger as the test
// says, records the calls, and sends key presses and releases when the test says so.
class FakePortalBackend : public QObject {
    Q_OBJECT

public:
    static inline const QString kBusName = QStringLiteral("org.freedesktop.impl.portal.desktop.fake");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

    // Serves on its own connection to the bus at `address`.
    explicit FakePortalBackend(const QString& address);
    ~FakePortalBackend() override;
    bool isServing() const { return m_serving; }

    // --- What the client asked for.
    int sessionsCreated = 0;
    QList<PortalShortcut> lastBound;
    QString lastSession;

    // --- How the desktop answers.
    // The response to BindShortcuts: 0 bound, 1 the user said no.
    uint bindResponse = 0;
    // "trigger_description" by id; ids missing here are bound with the preferred trigger as description.
    QMap<QString, QString> triggers;
    // Ids the desktop leaves unbound.
    QStringList refused;

    // --- What the desktop does. `timestamp`: microseconds since the Unix epoch.
    void activate(const QString& id, quint64 timestamp);
    void deactivate(const QString& id, quint64 timestamp);
    void changeShortcuts(const QList<PortalShortcut>& shortcuts);
    // Now, as the desktop stamps its signals, plus `offsetMs`.
    static quint64 timestamp(qint64 offsetMs = 0);

    // Called by the adaptor.
    QList<PortalShortcut> bind(const QDBusObjectPath& session, const QList<PortalShortcut>& shortcuts);

private:
    QDBusConnection m_bus;
    bool m_serving = false;
    FakeShortcutsAdaptor* m_shortcuts = nullptr;
};
