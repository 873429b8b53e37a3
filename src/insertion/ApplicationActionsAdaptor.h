#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class DictionaryServiceProvider;

// "org.freedesktop.Application" on the provider's object, which desktop launchers use for D-Bus
// activatable applications: Activate, Open and ActivateAction ("add-to-dictionary").
class ApplicationActionsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationActionsAdaptor(DictionaryServiceProvider* provider);

public Q_SLOTS:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData);

private:
    DictionaryServiceProvider* m_provider;
};
