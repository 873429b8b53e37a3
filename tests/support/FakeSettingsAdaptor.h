#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class FakePortalBackend;

// org.freedesktop.impl.portal.Settings on the back-end's object: the desktop's appearance settings, of
// which only "color-scheme" (0 no preference, 1 dark, 2 light) has a value.
class FakeSettingsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Settings")
    Q_PROPERTY(uint version READ version)

public:
    using Namespaces = QMap<QString, QVariantMap>;

    FakeSettingsAdaptor(FakePortalBackend* backend, QObject* object);
    uint version() const { return 1; }

public Q_SLOTS:
    Namespaces ReadAll(const QStringList& namespaces);
    QDBusVariant Read(const QString& group, const QString& key);

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    FakePortalBackend* m_backend;
};
