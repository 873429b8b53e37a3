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

#include <utility>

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
    return offer(text, true);
}

DictionaryServiceProvider::Outcome DictionaryServiceProvider::offer(const QString& text, bool needsAdmission) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return Outcome::noTextSelected;
    }
    if (trimmed.size() > kMaxCharacters) {
        qCInfo(lcDictionaryService) << "Service invoked with text of" << trimmed.size() << "characters: too long";
        return Outcome::textTooLong;
    }
    if (needsAdmission && !admitRequest()) {
        return Outcome::busy;
    }
    qCInfo(lcDictionaryService) << "Service invoked with text:" << privateText(trimmed);
    // Whoever asked has their answer before the window moves; requests that come meanwhile only
    // change the text the one sheet opens with.
    if (!m_pendingText) {
        m_services.clock.schedule(kSheetSettle, this, [this] { presentPending(); });
    }
    m_pendingText = trimmed;
    return Outcome::shown;
}

bool DictionaryServiceProvider::admitRequest() {
    const Clock::Instant now = m_services.clock.monotonicNow();
    while (!m_recentRequests.empty() && now - m_recentRequests.front() >= std::chrono::seconds(1)) {
        m_recentRequests.pop_front();
    }
    if (m_recentRequests.size() >= static_cast<std::size_t>(kMaxRequestsPerSecond)) {
        return false;
    }
    m_recentRequests.push_back(now);
    return true;
}

void DictionaryServiceProvider::presentPending() {
    if (!m_pendingText) {
        return;
    }
    const QString text = *std::exchange(m_pendingText, std::nullopt);
    if (m_services.showMainWindow) {
        m_services.showMainWindow();
    }
    m_services.notifications.post(AppNotifications::makeShowDictionarySheet(text));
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
    case Outcome::busy:
        message.setDelayedReply(true);
        m_bus.send(message.createErrorReply(kBusyError, kBusyMessage));
        return;
    }
}

void DictionaryServiceProvider::addSelectionToDictionary() {
    // Paced before the selection is read, which is the costly part.
    if (!admitRequest()) {
        qCInfo(lcDictionaryService) << "Launcher action refused: too many requests";
        return;
    }
    QPointer<DictionaryServiceProvider> self(this);
    [](QPointer<DictionaryServiceProvider> provider) -> QCoro::Task<> {
        const std::optional<QString> selection = co_await provider->m_services.pasteboard.readSelectedText();
        if (!provider) {
            co_return;
        }
        if (provider->offer(selection.value_or(QString()), false) != Outcome::shown) {
            qCInfo(lcDictionaryService) << "Launcher action without a usable selection";
        }
    }(self);
}

void DictionaryServiceProvider::activate() {
    if (m_services.showMainWindow) {
        m_services.showMainWindow();
    }
}
