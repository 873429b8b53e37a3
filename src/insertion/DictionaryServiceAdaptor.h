#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>

class DictionaryServiceProvider;

// "com.quelvox.app.Dictionary" on the provider's object: AddToDictionary(s).
class DictionaryServiceAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quelvox.app.Dictionary")

public:
    explicit DictionaryServiceAdaptor(DictionaryServiceProvider* provider);

public Q_SLOTS:
    void AddToDictionary(const QString& text, const QDBusMessage& message);

private:
    DictionaryServiceProvider* m_provider;
};
