#include "insertion/DictionaryServiceAdaptor.h"

#include "insertion/DictionaryServiceProvider.h"

DictionaryServiceAdaptor::DictionaryServiceAdaptor(DictionaryServiceProvider* provider)
    : QDBusAbstractAdaptor(provider), m_provider(provider) {}

void DictionaryServiceAdaptor::AddToDictionary(const QString& text, const QDBusMessage& message) {
    m_provider->handleAddToDictionary(text, message);
}
