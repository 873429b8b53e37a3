#include "platform/desktop/portal/PortalGlobalInput.h"

#include "platform/base/Logging.h"
#include "platform/desktop/ShortcutNames.h"
#include "platform/desktop/portal/PortalRequest.h"
#include "platform/desktop/portal/PortalShortcut.h"
#include "platform/desktop/portal/ShortcutTrigger.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

QUELVOX_LOGGING_CATEGORY(lcPortalInput, "GlobalInput")

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// A timestamp further than this from our own clock is in some other unit or on some other clock.
constexpr double kTimestampTrustSeconds = 60.0;

// What the desktop shows the user for each shortcut it binds for us.
QString descriptionOf(const QString& id) {
    static const QMap<QString, QString> descriptions{
        {PortalGlobalInput::kDictateId, QStringLiteral("Dictate: hold to talk, tap for hands-free")},
        {PortalGlobalInput::kCancelId, QStringLiteral("Cancel the dictation")},
        {ShortcutNames::toggleMiniRecorder, QStringLiteral("Dictate (custom shortcut)")},
        {ShortcutNames::toggleMiniRecorder2, QStringLiteral("Dictate (second custom shortcut)")},
        {QStringLiteral("pasteLastTranscription"), QStringLiteral("Paste the newest transcription again")},
        {QStringLiteral("retryLastTranscription"), QStringLiteral("Retry the newest transcription")},
        {QStringLiteral("openHistoryWindow"), QStringLiteral("Open the history page")},
        {QStringLiteral("addToDictionary"), QStringLiteral("Add the selected text to the dictionary")},
    };
    return descriptions.value(id, id);
}

}  // namespace

PortalGlobalInput::PortalGlobalInput(QDBusConnection bus, QObject* parent)
    : PortalGlobalInput(std::move(bus), Options{}, parent) {}

PortalGlobalInput::PortalGlobalInput(QDBusConnection bus, Options options, QObject* parent)
    : GlobalInput(parent), m_bus(std::move(bus)), m_options(std::move(options)) {
    PortalShortcut::registerTypes();
    auto* watcher =
        new QDBusServiceWatcher(PortalRequest::kService, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { fail(QStringLiteral("the desktop’s portal went away")); });
}

PortalGlobalInput::~PortalGlobalInput() {
    closeSession();
}

bool PortalGlobalInput::bindsLoneModifiers(const QString& desktop) {
    // KDE's shortcut daemon takes a modifier alone as a key of its own that never fires (measured with
    // Plasma 5.27: "Control_R" as the preferred trigger).
    return desktop != QLatin1String("Plasma");
}

double PortalGlobalInput::steadySeconds(quint64 timestamp) {
    const double now = steadyNow();
    const double wallNow = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    for (const double unit : {1e6, 1e3}) {
        const double wall = static_cast<double>(timestamp) / unit;
        if (std::abs(wall - wallNow) < kTimestampTrustSeconds) {
            return now - (wallNow - wall);
        }
    }
    return now;
}

void PortalGlobalInput::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    scheduleBind();
}

GrabOutcome PortalGlobalInput::grab(int grabId, QKeyCombination combination, const QString& name) {
    const QString trigger = ShortcutTrigger::forCombination(combination);
    if (trigger.isEmpty()) {
        ungrab(grabId);
        return GrabOutcome::noKeyCode;
    }
    if (name.isEmpty()) {
        // A probe: only the desktop can say, and asking it means a dialog; the binding will tell.
        return GrabOutcome::grabbed;
    }
    m_grabs[grabId] = {name, combination};
    const auto bound = m_askedBindings.find(name);
    const auto known = m_outcomes.find(grabId);
    if (bound != m_askedBindings.end() && bound->second == trigger && known != m_outcomes.end()) {
        return known->second;  // asked already: the desktop's answer stands
    }
    scheduleBind();
    // Until the desktop answers, the shortcut counts as taken; a refusal follows as grabChanged.
    return GrabOutcome::grabbed;
}

void PortalGlobalInput::ungrab(int grabId) {
    if (m_grabs.erase(grabId) > 0) {
        m_outcomes.erase(grabId);
        scheduleBind();
    }
}

void PortalGlobalInput::setRecordingKeys(const std::vector<GlobalKey>& keys) {
    if (m_keysKnown && keys == m_recordingKeys) {
        return;
    }
    m_keysKnown = true;
    m_recordingKeys = keys;
    scheduleBind();
}

PortalGlobalInput::Bindings PortalGlobalInput::wantedBindings() const {
    Bindings bindings;
    if (!m_recordingKeys.empty()) {
        const bool modifiersOnly = std::all_of(m_recordingKeys.begin(), m_recordingKeys.end(),
                                               [](GlobalKey key) { return key != GlobalKey::escape; });
        bindings[kDictateId] = modifiersOnly && !m_options.bindsLoneModifiers
                                   ? kProposedTrigger
                                   : ShortcutTrigger::forKeys(m_recordingKeys);
    }
    // Escape is every program's key: asking the desktop for it would take it from all of them. The user
    // gives "cancel" a key of their own in the desktop's settings.
    bindings[kCancelId] = QString();
    for (const auto& [id, grab] : m_grabs) {
        bindings[grab.name] = ShortcutTrigger::forCombination(grab.combination);
    }
    return bindings;
}

QString PortalGlobalInput::desktopText() const {
    return m_options.desktop.isEmpty() ? QStringLiteral("The desktop") : m_options.desktop;
}

void PortalGlobalInput::scheduleBind() {
    // Each binding may have the desktop ask the user: the first waits until the recording key is known.
    if (!m_started || !m_keysKnown || m_failed || m_bindScheduled) {
        return;
    }
    m_bindScheduled = true;
    // One bind for all the changes of this turn of the event loop (the rebuild grabs one by one).
    QTimer::singleShot(0, this, [this] {
        m_bindScheduled = false;
        if (!m_binding && !m_failed && (m_session.isEmpty() || wantedBindings() != m_askedBindings)) {
            bind();
        }
    });
}

QCoro::Task<> PortalGlobalInput::bind() {
    QPointer<PortalGlobalInput> self(this);
    m_binding = true;
    // A session binds once: new keys need a new session, and the desktop may ask the user again.
    closeSession();
    const Bindings bindings = wantedBindings();

    QList<PortalShortcut> shortcuts;
    for (const auto& [id, trigger] : bindings) {
        QVariantMap properties{{QStringLiteral("description"), descriptionOf(id)}};
        if (!trigger.isEmpty()) {
            properties.insert(QStringLiteral("preferred_trigger"), trigger);
        }
        shortcuts.append({id, properties});
    }

    const QString sessionToken = PortalRequest::newToken("quelvox_session");
    QDBusMessage create = QDBusMessage::createMethodCall(PortalRequest::kService, PortalRequest::kPath, kInterface,
                                                         QStringLiteral("CreateSession"));
    QString token = PortalRequest::newToken("quelvox_create");
    // Plasma 5.27 binds what comes with the session and nothing that BindShortcuts passes.
    create << QVariantMap{{QStringLiteral("handle_token"), token},
                          {QStringLiteral("session_handle_token"), sessionToken},
                          {QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts)}};
    const PortalRequest::Response created = co_await PortalRequest::send(m_bus, create, token);
    if (!self) {
        co_return;
    }
    if (!created.ok()) {
        m_binding = false;
        fail(QStringLiteral("the desktop offers no shortcuts: %1").arg(created.error));
        co_return;
    }
    m_session = created.results.value(QStringLiteral("session_handle")).toString();
    if (m_session.isEmpty()) {
        m_session = PortalRequest::handlePath(m_bus, QStringLiteral("session"), sessionToken);
    }
    subscribe(true);

    QDBusMessage bindCall = QDBusMessage::createMethodCall(PortalRequest::kService, PortalRequest::kPath, kInterface,
                                                           QStringLiteral("BindShortcuts"));
    token = PortalRequest::newToken("quelvox_bind");
    bindCall << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
             << QVariantMap{{QStringLiteral("handle_token"), token}};
    qCInfo(lcPortalInput) << "asking the desktop to bind" << bindings.size() << "shortcuts";
    const PortalRequest::Response bound = co_await PortalRequest::send(m_bus, bindCall, token);
    if (!self) {
        co_return;
    }
    if (!bound.ok()) {
        m_binding = false;
        m_note = bound.status == PortalRequest::Response::Status::cancelled
                     ? QStringLiteral("%1 did not allow Quelvox’s shortcuts.").arg(desktopText())
                     : QString();
        fail(bound.status == PortalRequest::Response::Status::cancelled
                 ? QStringLiteral("the desktop did not allow Quelvox’s shortcuts")
                 : QStringLiteral("the desktop did not bind the shortcuts: %1").arg(bound.error));
        co_return;
    }
    QList<PortalShortcut> boundShortcuts = PortalShortcut::listFrom(bound.results.value(QStringLiteral("shortcuts")));
    if (boundShortcuts.isEmpty()) {
        // An empty answer may only mean that the desktop bound them some other way (Plasma 5.27): ask it.
        const std::optional<QList<PortalShortcut>> listed = co_await listShortcuts();
        if (!self) {
            co_return;
        }
        if (listed) {
            boundShortcuts = *listed;
        }
    }
    m_binding = false;
    m_askedBindings = bindings;
    takeBound(boundShortcuts);
    if (dictationUnbound()) {
        failUnbound();
        co_return;
    }
    if (!m_ready) {
        m_ready = true;
        Q_EMIT routeReady();
    }
    if (wantedBindings() != m_askedBindings) {
        scheduleBind();  // something changed while the desktop was asking
    }
}

QCoro::Task<std::optional<QList<PortalShortcut>>> PortalGlobalInput::listShortcuts() {
    QDBusMessage list = QDBusMessage::createMethodCall(PortalRequest::kService, PortalRequest::kPath, kInterface,
                                                       QStringLiteral("ListShortcuts"));
    const QString token = PortalRequest::newToken("quelvox_list");
    list << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariantMap{{QStringLiteral("handle_token"), token}};
    const PortalRequest::Response listed = co_await PortalRequest::send(m_bus, list, token);
    if (!listed.ok()) {
        qCInfo(lcPortalInput).noquote() << "the desktop did not list the shortcuts it bound:" << listed.error;
        co_return std::nullopt;
    }
    co_return PortalShortcut::listFrom(listed.results.value(QStringLiteral("shortcuts")));
}

bool PortalGlobalInput::dictationUnbound() const {
    bool asked = false;
    for (const QString& id : {kDictateId, ShortcutNames::toggleMiniRecorder, ShortcutNames::toggleMiniRecorder2}) {
        if (m_askedBindings.count(id) == 0) {
            continue;
        }
        asked = true;
        if (m_bound.contains(id)) {
            return false;
        }
    }
    return asked;
}

void PortalGlobalInput::failUnbound() {
    m_note = QStringLiteral("%1 did not bind Quelvox’s dictation shortcut.").arg(desktopText());
    closeSession();  // nothing of it works: the desktop may let go of whatever it holds for it
    fail(QStringLiteral("the desktop bound no key for the dictation shortcut"));
}

void PortalGlobalInput::takeBound(const QList<PortalShortcut>& shortcuts) {
    m_bound.clear();
    m_triggers.clear();
    for (const PortalShortcut& shortcut : shortcuts) {
        const QString trigger = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
        // A shortcut listed without a key cannot be pressed: it counts as not bound.
        if (!trigger.isEmpty()) {
            m_bound.insert(shortcut.id);
        }
        m_triggers.insert(shortcut.id, trigger);
    }
    const auto dictate = m_askedBindings.find(kDictateId);
    const bool proposed = dictate != m_askedBindings.end() && dictate->second == kProposedTrigger &&
                          !ShortcutTrigger::forKeys(m_recordingKeys).isEmpty() && !m_options.bindsLoneModifiers;
    m_note = proposed ? QStringLiteral("%1 cannot bind a modifier key alone: Quelvox asked it for %2.")
                            .arg(desktopText(), kProposedTriggerText)
                      : QString();
    QStringList described;
    for (auto it = m_triggers.cbegin(); it != m_triggers.cend(); ++it) {
        described << QStringLiteral("%1=%2").arg(it.key(),
                                                 it.value().isEmpty() ? QStringLiteral("(no key)") : it.value());
    }
    qCInfo(lcPortalInput).noquote() << "the desktop bound:" << described.join(QStringLiteral(", "));
    for (const auto& [grabId, grab] : m_grabs) {
        const GrabOutcome outcome = m_bound.contains(grab.name) ? GrabOutcome::grabbed : GrabOutcome::unavailable;
        const auto known = m_outcomes.find(grabId);
        const bool changed = known == m_outcomes.end() ? outcome != GrabOutcome::grabbed : known->second != outcome;
        m_outcomes[grabId] = outcome;
        if (changed) {
            Q_EMIT grabChanged(grabId, outcome);
        }
    }
    Q_EMIT boundTriggersChanged();
}

void PortalGlobalInput::subscribe(bool on) {
    const auto hook = [this, on](const char* signal, const char* slot) {
        if (on) {
            m_bus.connect(PortalRequest::kService, PortalRequest::kPath, kInterface, QLatin1String(signal), this, slot);
        } else {
            m_bus.disconnect(PortalRequest::kService, PortalRequest::kPath, kInterface, QLatin1String(signal), this,
                             slot);
        }
    };
    hook("Activated", SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    hook("Deactivated", SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    hook("ShortcutsChanged", SLOT(onShortcutsChanged(QDBusObjectPath, QList<PortalShortcut>)));
    if (on) {
        m_bus.connect(PortalRequest::kService, m_session, kSessionInterface, QStringLiteral("Closed"), this,
                      SLOT(onSessionClosed()));
    } else {
        m_bus.disconnect(PortalRequest::kService, m_session, kSessionInterface, QStringLiteral("Closed"), this,
                         SLOT(onSessionClosed()));
    }
}

void PortalGlobalInput::closeSession() {
    if (m_session.isEmpty()) {
        return;
    }
    subscribe(false);
    m_bus.call(
        QDBusMessage::createMethodCall(PortalRequest::kService, m_session, kSessionInterface, QStringLiteral("Close")),
        QDBus::NoBlock);
    m_session.clear();
}

void PortalGlobalInput::onActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                                    const QVariantMap&) {
    if (session.path() != m_session) {
        return;
    }
    const double time = steadySeconds(timestamp);
    if (id == kCancelId) {
        Q_EMIT keyChanged(GlobalKey::escape, true, time);
        Q_EMIT keyChanged(GlobalKey::escape, false, time);
        return;
    }
    const bool knewNoReleases = m_heldShortcuts.reportsNoReleases();
    report(m_heldShortcuts.activated(id, time));
    if (!knewNoReleases && m_heldShortcuts.reportsNoReleases()) {
        qCInfo(lcPortalInput) << "the desktop reports no key releases: each press of a shortcut toggles from now on";
    }
}

void PortalGlobalInput::onDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                                      const QVariantMap&) {
    if (session.path() != m_session) {
        return;
    }
    report(m_heldShortcuts.deactivated(id, steadySeconds(timestamp)));
}

void PortalGlobalInput::onShortcutsChanged(const QDBusObjectPath& session, const QList<PortalShortcut>& shortcuts) {
    if (session.path() != m_session) {
        return;
    }
    qCInfo(lcPortalInput) << "the desktop changed the keys of our shortcuts";
    takeBound(shortcuts);
    if (dictationUnbound()) {
        failUnbound();
    }
}

void PortalGlobalInput::onSessionClosed() {
    fail(QStringLiteral("the desktop closed the shortcuts session"));
}

void PortalGlobalInput::report(const std::vector<HeldShortcuts::Report>& reports) {
    for (const HeldShortcuts::Report& each : reports) {
        report(each.id, each.pressed, each.time);
    }
    if (!reports.empty()) {
        Q_EMIT heldModifiersChanged();
    }
}

void PortalGlobalInput::report(const QString& id, bool pressed, double time) {
    if (id == kDictateId) {
        Q_EMIT recordingKeyChanged(pressed, time);
        return;
    }
    for (const auto& [grabId, grab] : m_grabs) {
        if (grab.name == id) {
            Q_EMIT grabbedKeyChanged(grabId, pressed, time);
            return;
        }
    }
}

void PortalGlobalInput::releaseHeld(double time) {
    report(m_heldShortcuts.releaseAll(time));
}

void PortalGlobalInput::fail(const QString& reason) {
    if (m_failed || !m_started) {
        return;
    }
    m_failed = true;
    qCWarning(lcPortalInput).noquote() << "desktop shortcuts no longer work:" << reason;
    // A key held through the portal can never be let go through it now.
    releaseHeld(steadyNow());
    if (!m_session.isEmpty()) {
        subscribe(false);
        m_session.clear();
    }
    Q_EMIT routeFailed(reason);
}
