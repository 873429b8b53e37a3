#include "insertion/ApplicationActionsAdaptor.h"

#include "insertion/DictionaryServiceProvider.h"
#include "platform/desktop/DesktopLauncherEntry.h"

ApplicationActionsAdaptor::ApplicationActionsAdaptor(DictionaryServiceProvider* provider)
    : QDBusAbstractAdaptor(provider), m_provider(provider) {}

void ApplicationActionsAdaptor::Activate(const QVariantMap&) {
    m_provider->activate();
}

void ApplicationActionsAdaptor::Open(const QStringList&, const QVariantMap&) {
    m_provider->activate();  // Quelvox opens no files: being asked to is a request to come forward
}

void ApplicationActionsAdaptor::ActivateAction(const QString& actionName, const QVariantList&, const QVariantMap&) {
    if (actionName == DesktopLauncherEntry::kAddSelectionAction) {
        m_provider->addSelectionToDictionary();
    }
}
