#pragma once

#include "platform/desktop/portal/PortalShortcut.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <map>

class FakeImplSession;
class FakeRemoteDesktopAdaptor;
class FakeSettingsAdaptor;
class FakeShortcutsAdaptor;

// A desktop's portal back-end as xdg-desktop-portal talks to it, for the real portal to forward to:
// the GlobalShortcuts implementation, which binds what it is asked, describing each trigger as the test
// says, and sends key presses and releases when the test says so; the RemoteDesktop implementation,
// which grants or refuses a session as the test says and records the keys it is sent; the Settings
// implementation, whose colour scheme the test sets.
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
    // The shortcuts that came with the newest session's creation.
    QList<PortalShortcut> createdWith;
    QString lastSession;

    // --- How the desktop answers.
    // The response to BindShortcuts: 0 bound, 1 the user said no.
    uint bindResponse = 0;
    // "trigger_description" by id; ids missing here are bound with the preferred trigger as description.
    QMap<QString, QString> triggers;
    // Ids the desktop leaves unbound.
    QStringList refused;
    // As Plasma 5.27: binds the shortcuts that come with the session's creation, answers BindShortcuts
    // with an empty list, and lists what it bound on being asked.
    bool bindsOnlyAtCreation = false;
    // What ListShortcuts answers: the newest binding.
    QList<PortalShortcut> listed;

    // --- What the desktop does. `timestamp`: microseconds since the Unix epoch.
    void activate(const QString& id, quint64 timestamp);
    void deactivate(const QString& id, quint64 timestamp);
    void changeShortcuts(const QList<PortalShortcut>& shortcuts);
    // Now, as the desktop stamps its signals, plus `offsetMs`.
    static quint64 timestamp(qint64 offsetMs = 0);

    // --- Remote desktop: what the program asked for.
    struct Key {
        quint32 keysym = 0;
        bool pressed = false;
        bool operator==(const Key&) const = default;
    };
    int remoteSessionsCreated = 0;
    // The options of each SelectDevices, in order.
    QList<QVariantMap> deviceSelections;
    QList<Key> keys;
    // Keys sent by code rather than keysym.
    int keycodes = 0;
    // Whether the program closed its newest remote session.
    bool remoteSessionClosedByProgram() const;

    // --- How the desktop answers: Start's response (0 allowed, 1 the user said no), the devices it grants
    // (1 keyboard), the token it hands out for the next session (empty: none), the version it reports.
    uint startResponse = 0;
    uint grantedDevices = 1;
    QString restoreTokenToGive;
    uint remoteDesktopVersion = 1;
    // The desktop ends the session once it has this many keys (0: never).
    int closeAfterKeys = 0;

    // The desktop ends the newest remote session (the user stopped it from the desktop's indicator).
    void closeRemoteSession();

    // --- Appearance: "color-scheme" as the desktop has it (0 no preference, 1 dark, 2 light).
    uint colorScheme = 0;
    // The user switches the desktop's scheme.
    void changeColorScheme(uint scheme);

    // Called by the adaptors.
    QList<PortalShortcut> bind(const QDBusObjectPath& session, const QList<PortalShortcut>& shortcuts);
    void openRemoteSession(const QDBusObjectPath& session);

private:
    QDBusConnection m_bus;
    bool m_serving = false;
    FakeShortcutsAdaptor* m_shortcuts = nullptr;
    FakeRemoteDesktopAdaptor* m_remoteDesktop = nullptr;
    FakeSettingsAdaptor* m_settings = nullptr;
    QString m_remoteSession;
    std::map<QString, FakeImplSession*> m_sessions;
};
