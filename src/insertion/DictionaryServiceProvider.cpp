#include "insertion/DictionaryServiceProvider.h"

#include "core/AppNotifications.h"
#include "insertion/ApplicationActionsAdaptor.h"
#include "insertion/DictionaryServiceAdaptor.h"
#include "platform/base/Logging.h"
#include "platform/base/NotificationCenter.h"
#include "platform/desktop/Pasteboard.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPointer>

QUELVOX_LOGGING_CATEGORY(lcDictionaryService, "DictionaryService")

namespace {

const QString kTextTooLongMessage = QStringLiteral("The selected text is longer than 4,096 characters.");

}  // namespace

DictionaryServiceProvider::DictionaryServiceProvider(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_bus(QString()) {
    new DictionaryServiceAdaptor(this);
    new ApplicationActionsAdaptor(this);
}

bool DictionaryServiceProvider::registerService(QDBusConnection bus) {
    if (!bus.isConnected()) {
        qCInfo(lcDictionaryService) << "no session bus: the dictionary service is not offered";
        return false;
    }
    if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) {
        qCWarning(lcDictionaryService) << "could not serve" << kObjectPath;
        return false;
    }
    if (!bus.registerService(kServiceName)) {
        qCWarning(lcDictionaryService) << "the bus name" << kServiceName << "is taken:" << bus.lastError().message();
        bus.unregisterObject(kObjectPath);
        return false;
    }
    m_bus = bus;
    m_registered = true;
    qCInfo(lcDictionaryService) << "Dictionary service provider registered";
    return true;
}

void DictionaryServiceProvider::unregisterService() {
    if (!m_registered) {
        return;
    }
    m_bus.unregisterService(kServiceName);
    m_bus.unregisterObject(kObjectPath);
    m_registered = false;
}

DictionaryServiceProvider::Outcome DictionaryServiceProvider::addToDictionary(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return Outcome::noTextSelected;
    }
    if (trimmed.size() > kMaxCharacters) {
        qCInfo(lcDictionaryService) << "Service invoked with text of" << trimmed.size() << "characters: too long";
        return Outcome::textTooLong;
    }
    qCInfo(lcDictionaryService) << "Service invoked with text:" << privateText(trimmed);
    if (m_services.showMainWindow) {
        m_services.showMainWindow();
    }
    m_services.notifications.post(AppNotifications::makeShowDictionarySheet(trimmed));
    return Outcome::shown;
}

void DictionaryServiceProvider::handleAddToDictionary(const QString& text, const QDBusMessage& message) {
    switch (addToDictionary(text)) {
    case Outcome::shown:
        return;  // the adaptor's empty reply
    case Outcome::noTextSelected:
        message.setDelayedReply(true);
        m_bus.send(message.createErrorReply(kNoTextSelectedError, kNoTextSelectedMessage));
        return;
    case Outcome::textTooLong:
        message.setDelayedReply(true);
        m_bus.send(message.createErrorReply(kTextTooLongError, kTextTooLongMessage));
        return;
    }
}

void DictionaryServiceProvider::addSelectionToDictionary() {
    QPointer<DictionaryServiceProvider> self(this);
    [](QPointer<DictionaryServiceProvider> provider) -> QCoro::Task<> {
        const std::optional<QString> selection = co_await provider->m_services.pasteboard.readSelectedText();
        if (!provider) {
            co_return;
        }
        if (provider->addToDictionary(selection.value_or(QString())) != Outcome::shown) {
            qCInfo(lcDictionaryService) << "Launcher action without a usable selection";
        }
    }(self);
}

void DictionaryServiceProvider::activate() {
    if (m_services.showMainWindow) {
        m_services.showMainWindow();
    }
}
