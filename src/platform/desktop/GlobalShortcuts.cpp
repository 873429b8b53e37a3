#include "platform/desktop/GlobalShortcuts.h"

#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "platform/desktop/GlobalInput.h"

#include <QCoreApplication>

QUELVOX_LOGGING_CATEGORY(lcGlobalShortcuts, "GlobalShortcuts")

namespace {
const QString kSettingsPrefix = QStringLiteral("KeyboardShortcuts_");
}  // namespace

GlobalShortcuts::GlobalShortcuts(UserDefaults& defaults, GlobalInput* input, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_input(input) {
    if (m_input) {
        connect(&m_defaults, &UserDefaults::valueChanged, this, &GlobalShortcuts::onSettingChanged);
        connect(m_input, &GlobalInput::grabbedKeyChanged, this, &GlobalShortcuts::onGrabbedKey);
        connect(m_input, &GlobalInput::shortcutRequested, this, &GlobalShortcuts::perform);
        connect(m_input, &GlobalInput::grabChanged, this, [this](int grabId, GrabOutcome) {
            for (auto& [name, entry] : m_entries) {
                if (entry.grabId == grabId) {
                    updateRegistration(name, true);
                    return;
                }
            }
        });
    }
}

GlobalShortcuts::~GlobalShortcuts() {
    if (m_input) {
        for (const auto& [name, entry] : m_entries) {
            if (entry.grabbed) {
                m_input->ungrab(entry.grabId);
            }
        }
    }
}

GlobalShortcuts& GlobalShortcuts::shared() {
    static GlobalShortcuts* instance = [] {
        auto* shortcuts = new GlobalShortcuts(UserDefaults::standard(), &GlobalInput::shared());
        shortcuts->setParent(QCoreApplication::instance());
        return shortcuts;
    }();
    return *instance;
}

QString GlobalShortcuts::settingsKey(const QString& name) {
    return kSettingsPrefix + name;
}

std::optional<QKeySequence> GlobalShortcuts::shortcut(const QString& name) const {
    const QString text = m_defaults.string(settingsKey(name));
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) {
        return std::nullopt;
    }
    return sequence;
}

void GlobalShortcuts::setShortcut(const QString& name, const std::optional<QKeySequence>& shortcut) {
    if (!shortcut || shortcut->isEmpty()) {
        m_defaults.remove(settingsKey(name));
        return;
    }
    m_defaults.setString(settingsKey(name), shortcut->toString(QKeySequence::PortableText));
}

GlobalShortcuts::Entry& GlobalShortcuts::entry(const QString& name) {
    Entry& found = m_entries[name];
    if (found.grabId == 0) {
        found.grabId = m_nextGrabId++;
    }
    return found;
}

void GlobalShortcuts::onKeyDown(const QString& name, Handler handler) {
    entry(name).keyDown.push_back(std::move(handler));
    updateRegistration(name);
}

void GlobalShortcuts::onKeyUp(const QString& name, Handler handler) {
    entry(name).keyUp.push_back(std::move(handler));
    updateRegistration(name);
}

void GlobalShortcuts::removeHandlers(const QString& name) {
    const auto found = m_entries.find(name);
    if (found == m_entries.end()) {
        return;
    }
    found->second.keyDown.clear();
    found->second.keyUp.clear();
    updateRegistration(name);
}

GlobalShortcuts::Registration GlobalShortcuts::registration(const QString& name) const {
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? Registration::none : found->second.registration;
}

void GlobalShortcuts::setRecorderActive(bool active) {
    if (m_recorderActive == active) {
        return;
    }
    m_recorderActive = active;
    for (const auto& [name, entry] : m_entries) {
        updateRegistration(name);
    }
    Q_EMIT recorderActiveChanged(active);
}

void GlobalShortcuts::setSuspended(bool suspended) {
    if (m_suspended == suspended) {
        return;
    }
    m_suspended = suspended;
    qCInfo(lcGlobalShortcuts) << (suspended ? "shortcuts released" : "shortcuts taken again");
    for (const auto& [name, entry] : m_entries) {
        updateRegistration(name);
    }
}

void GlobalShortcuts::recheckRegistrations() {
    for (const auto& [name, entry] : m_entries) {
        updateRegistration(name, true);
    }
}

GrabOutcome GlobalShortcuts::probe(QKeyCombination combination) {
    if (!m_input || !m_input->isActive()) {
        return GrabOutcome::unavailable;
    }
    if (m_probeGrabId == 0) {
        m_probeGrabId = m_nextGrabId++;
    }
    const GrabOutcome outcome = m_input->grab(m_probeGrabId, combination, QString());
    m_input->ungrab(m_probeGrabId);
    return outcome;
}

void GlobalShortcuts::updateRegistration(const QString& name, bool forceGrab) {
    Entry& current = entry(name);
    const std::optional<QKeySequence> stored = shortcut(name);
    const bool handled = !current.keyDown.empty() || !current.keyUp.empty();
    Registration wanted = Registration::registered;
    if (!stored || !handled) {
        wanted = Registration::none;
    } else if (!m_input || !m_input->isActive()) {
        wanted = Registration::unavailable;
    } else if (m_suspended || m_recorderActive) {
        wanted = Registration::suspended;
    }
    if (wanted != Registration::registered) {
        // Also when the grab failed: the input keeps trying a failed grab after layout changes.
        if (m_input && current.registration != Registration::none) {
            m_input->ungrab(current.grabId);
        }
        current.grabbed = false;
        setRegistration(name, current, wanted);
        return;
    }
    if (current.grabbed && !forceGrab && current.registration == Registration::registered) {
        return;
    }
    const QKeyCombination combination = (*stored)[0];
    const GrabOutcome outcome = m_input->grab(current.grabId, combination, name);
    current.grabbed = outcome == GrabOutcome::grabbed;
    switch (outcome) {
    case GrabOutcome::grabbed:
        setRegistration(name, current, Registration::registered);
        break;
    case GrabOutcome::inUse:
        qCWarning(lcGlobalShortcuts) << "the shortcut" << name << stored->toString(QKeySequence::PortableText)
                                     << "is in use by another application";
        setRegistration(name, current, Registration::inUse);
        break;
    case GrabOutcome::noKeyCode:
        qCWarning(lcGlobalShortcuts) << "the shortcut" << name << stored->toString(QKeySequence::PortableText)
                                     << "has no key on the current keyboard layout";
        setRegistration(name, current, Registration::noKeyCode);
        break;
    case GrabOutcome::unavailable:
        setRegistration(name, current, Registration::unavailable);
        break;
    }
}

void GlobalShortcuts::setRegistration(const QString& name, Entry& entry, Registration registration) {
    if (entry.registration == registration) {
        return;
    }
    entry.registration = registration;
    Q_EMIT registrationChanged(name);
}

void GlobalShortcuts::onGrabbedKey(int grabId, bool pressed, double time) {
    for (const auto& [name, entry] : m_entries) {
        if (entry.grabId != grabId || !entry.grabbed) {
            continue;
        }
        // Copies: a handler may add or remove handlers.
        const std::vector<Handler> handlers = pressed ? entry.keyDown : entry.keyUp;
        for (const Handler& handler : handlers) {
            handler(time);
        }
        return;
    }
}

void GlobalShortcuts::perform(const QString& name, double time) {
    const auto found = m_entries.find(name);
    if (found == m_entries.end()) {
        return;
    }
    // Copies: a handler may add or remove handlers.
    const std::vector<Handler> down = found->second.keyDown;
    const std::vector<Handler> up = found->second.keyUp;
    for (const Handler& handler : down) {
        handler(time);
    }
    for (const Handler& handler : up) {
        handler(time);
    }
}

void GlobalShortcuts::onSettingChanged(const QString& key) {
    if (!key.startsWith(kSettingsPrefix)) {
        return;
    }
    const QString name = key.mid(kSettingsPrefix.size());
    // A new combination replaces the old grab at once.
    updateRegistration(name, true);
    Q_EMIT shortcutChanged(name);
}
