#include "platform/backends/RoutedGlobalInput.h"

#include "platform/base/Logging.h"
#include "platform/desktop/DesktopRoutes.h"

#include <QTimer>

QUELVOX_LOGGING_CATEGORY(lcRoutedInput, "GlobalInput")

namespace {

InputRoute describe(InputRoute::Kind kind, const QString& desktop) {
    switch (kind) {
    case InputRoute::Kind::x11:
        return InputRoute::x11();
    case InputRoute::Kind::desktopShortcut:
        return InputRoute::desktopShortcut(desktop);
    case InputRoute::Kind::keyboardDevices:
        return InputRoute::keyboardDevices();
    case InputRoute::Kind::command:
        return InputRoute::command();
    case InputRoute::Kind::none:
        break;
    }
    return InputRoute::none();
}

}  // namespace

RoutedGlobalInput::RoutedGlobalInput(std::vector<Route> routes, QString desktop, QObject* parent)
    : GlobalInput(parent), m_desktop(std::move(desktop)) {
    setRoutes(std::move(routes));
}

RoutedGlobalInput::~RoutedGlobalInput() {
    use(nullptr);
}

void RoutedGlobalInput::setRoutes(std::vector<Route> routes) {
    use(nullptr);
    std::vector<Running> previous = std::exchange(m_routes, {});
    for (Route& route : routes) {
        Running running{std::move(route), nullptr, false, {}};
        // A route that runs already keeps running: a new portal session could make the desktop ask again.
        for (Running& old : previous) {
            if (old.route.kind == running.route.kind && old.input) {
                running.input = std::move(old.input);
                running.ready = old.ready;
                running.refusal = old.refusal;
            }
        }
        m_routes.push_back(std::move(running));
    }
    for (Running& running : m_routes) {
        if (!running.input) {
            start(running);
        }
    }
    choose();
}

void RoutedGlobalInput::retry() {
    bool started = false;
    for (Running& running : m_routes) {
        if (!running.input) {
            start(running);
            started = true;
        }
    }
    if (started) {
        choose();
    }
}

void RoutedGlobalInput::start(Running& running) {
    running.ready = false;
    running.refusal = {};
    running.input = running.route.make ? running.route.make(&running.refusal) : nullptr;
    if (!running.input) {
        return;
    }
    GlobalInput* input = running.input.get();
    // A route that has nothing to wait for (devices read at once) works from the start.
    running.ready = input->isActive();
    connect(input, &GlobalInput::routeReady, this, [this, input] {
        for (Running& each : m_routes) {
            if (each.input.get() == input) {
                each.ready = true;
            }
        }
        choose();
    });
    connect(input, &GlobalInput::routeFailed, this, [this, input](const QString& reason) {
        for (Running& each : m_routes) {
            if (each.input.get() == input) {
                each.ready = false;
                each.refusal = {reason, {}, input->bindingNote()};
            }
        }
        // Not from inside the route's own signal: choosing may let it go.
        QMetaObject::invokeMethod(
            this, [this] { choose(); }, Qt::QueuedConnection);
    });
    configure(*input);
}

void RoutedGlobalInput::configure(GlobalInput& input) {
    if (m_recordingKeys) {
        input.setRecordingKeys(*m_recordingKeys);
    }
    input.setButtonsWatched(m_buttonsWatched);
    for (const auto& [grabId, grab] : m_grabs) {
        input.grab(grabId, grab.combination, grab.name);
    }
}

void RoutedGlobalInput::choose() {
    GlobalInput* best = nullptr;
    for (Running& running : m_routes) {
        if (running.input && running.ready) {
            best = running.input.get();
            break;
        }
    }
    if (best != m_inUse) {
        use(best);
    }
    // A route that failed for good is let go, so that it can be made afresh later.
    for (Running& running : m_routes) {
        if (running.input && !running.ready && !running.refusal.reason.isEmpty() && running.input.get() != m_inUse) {
            running.input.release()->deleteLater();
        }
    }
    publish();
}

void RoutedGlobalInput::use(GlobalInput* input) {
    for (const QMetaObject::Connection& connection : m_forwarding) {
        disconnect(connection);
    }
    m_forwarding.clear();
    m_inUse = input;
    if (input) {
        m_forwarding = {
            connect(input, &GlobalInput::keyChanged, this, &GlobalInput::keyChanged),
            connect(input, &GlobalInput::otherInputPressed, this, &GlobalInput::otherInputPressed),
            connect(input, &GlobalInput::buttonChanged, this, &GlobalInput::buttonChanged),
            connect(input, &GlobalInput::grabbedKeyChanged, this, &GlobalInput::grabbedKeyChanged),
            connect(input, &GlobalInput::grabChanged, this, &GlobalInput::grabChanged),
            connect(input, &GlobalInput::recordingKeyChanged, this, &GlobalInput::recordingKeyChanged),
            connect(input, &GlobalInput::boundTriggersChanged, this,
                    [this] {
                        publish();
                        Q_EMIT boundTriggersChanged();
                    }),
            connect(input, &GlobalInput::heldModifiersChanged, this, &GlobalInput::heldModifiersChanged),
        };
    }
    Q_EMIT heldModifiersChanged();
    // Whoever grabbed asks again: the route taking over answers for itself.
    for (const auto& [grabId, grab] : m_grabs) {
        Q_EMIT grabChanged(grabId, input ? GrabOutcome::grabbed : GrabOutcome::unavailable);
    }
}

void RoutedGlobalInput::publish() {
    InputRoute route = InputRoute::command();
    QStringList why;
    for (const Running& running : m_routes) {
        if (running.input.get() == m_inUse && m_inUse) {
            const QString note = route.note;
            route = describe(running.route.kind, m_desktop);
            route.triggers = m_inUse->boundTriggers();
            route.note = note.isEmpty() ? m_inUse->bindingNote() : note;
            break;
        }
        if (route.note.isEmpty()) {
            route.note = running.refusal.note;
        }
        const QString reason =
            running.refusal.reason.isEmpty() ? QStringLiteral("waiting for the desktop") : running.refusal.reason;
        why << QStringLiteral("%1: %2").arg(describe(running.route.kind, m_desktop).description, reason);
        if (route.missingConsent.isEmpty()) {
            route.missingConsent = running.refusal.missingConsent;
        }
    }
    if (route == m_route) {
        return;
    }
    m_route = route;
    if (why.isEmpty()) {
        qCInfo(lcRoutedInput).noquote() << "Hotkey:" << route.description;
    } else {
        qCInfo(lcRoutedInput).noquote() << "Hotkey:" << route.description << "("
                                        << why.join(QStringLiteral("; ")) << ")";
    }
    DesktopRoutes::shared().setKeyRoute(route);
}

GrabOutcome RoutedGlobalInput::grab(int grabId, QKeyCombination combination, const QString& name) {
    m_grabs[grabId] = {combination, name};
    GrabOutcome outcome = GrabOutcome::unavailable;
    for (Running& running : m_routes) {
        if (running.input) {
            const GrabOutcome each = running.input->grab(grabId, combination, name);
            if (running.input.get() == m_inUse) {
                outcome = each;
            }
        }
    }
    return outcome;
}

void RoutedGlobalInput::ungrab(int grabId) {
    m_grabs.erase(grabId);
    for (Running& running : m_routes) {
        if (running.input) {
            running.input->ungrab(grabId);
        }
    }
}

void RoutedGlobalInput::setButtonsWatched(bool watched) {
    m_buttonsWatched = watched;
    for (Running& running : m_routes) {
        if (running.input) {
            running.input->setButtonsWatched(watched);
        }
    }
}

void RoutedGlobalInput::setRecordingKeys(const std::vector<GlobalKey>& keys) {
    const bool changed = m_recordingKeys && *m_recordingKeys != keys;
    m_recordingKeys = keys;
    for (Running& running : m_routes) {
        if (running.input) {
            running.input->setRecordingKeys(keys);
        }
    }
    if (changed) {
        retry();  // a desktop that bound nothing for the old key may bind the new one
    }
}

QMap<QString, QString> RoutedGlobalInput::boundTriggers() const {
    return m_inUse ? m_inUse->boundTriggers() : QMap<QString, QString>{};
}

QString RoutedGlobalInput::bindingNote() const {
    return m_route.note;
}

GlobalInput::Modifiers RoutedGlobalInput::heldModifiers() const {
    return m_inUse ? m_inUse->heldModifiers() : Modifiers::unknown;
}
