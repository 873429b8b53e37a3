#include "platform/desktop/ColorSchemePortal.h"

#include "platform/base/Logging.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

QUELVOX_LOGGING_CATEGORY(lcColorScheme, "ColorSchemePortal")

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// Read() wraps its value in one variant more than SettingChanged does; unwrap however deep it is.
std::optional<ColorSchemePortal::Scheme> schemeFrom(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    bool ok = false;
    const uint number = value.toUInt(&ok);
    if (!ok || number > 2) {
        return std::nullopt;
    }
    return static_cast<ColorSchemePortal::Scheme>(number);
}

}  // namespace

ColorSchemePortal::ColorSchemePortal(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {
    if (!m_bus.isConnected()) {
        qCInfo(lcColorScheme) << "no session bus: the desktop's colour scheme counts as dark";
        m_answered = true;
        return;
    }
    // The slot is found by its signature, which needs the variant's type known by name.
    qRegisterMetaType<QDBusVariant>();
    if (!m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                       SLOT(onSettingChanged(QString, QString, QDBusVariant)))) {
        qCWarning(lcColorScheme) << "cannot follow the portal's colour scheme:" << m_bus.lastError().message();
    }
    // A portal that starts after us, or restarts, is read again; one that goes away leaves no preference.
    auto* watcher = new QDBusServiceWatcher(
        kService, m_bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &ColorSchemePortal::readScheme);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { setScheme(std::nullopt); });
    readScheme();
}

ColorSchemePortal& ColorSchemePortal::shared() {
    static auto* instance = new ColorSchemePortal();
    return *instance;
}

void ColorSchemePortal::readScheme() {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kGroup << kKey;
    // Never auto-start a portal just to ask: a desktop without one has no preference to give.
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (reply.isError()) {
            qCDebug(lcColorScheme) << "no colour scheme from the portal:" << reply.error().name();
        } else {
            setScheme(schemeFrom(QVariant::fromValue(reply.value())));
        }
        markAnswered();
    });
}

void ColorSchemePortal::markAnswered() {
    if (!m_answered) {
        m_answered = true;
        Q_EMIT answered();
    }
}

void ColorSchemePortal::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group == kGroup && key == kKey) {
        setScheme(schemeFrom(value.variant()));
    }
}

void ColorSchemePortal::setScheme(std::optional<Scheme> scheme) {
    if (scheme == m_scheme) {
        return;
    }
    m_scheme = scheme;
    qCInfo(lcColorScheme) << "colour scheme preference:" << (scheme ? static_cast<int>(*scheme) : -1);
    Q_EMIT schemeChanged();
}
