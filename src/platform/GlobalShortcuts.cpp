#include "platform/GlobalShortcuts.h"

#include "platform/UserDefaults.h"

GlobalShortcuts::GlobalShortcuts(UserDefaults& defaults) : m_defaults(defaults) {}

QString GlobalShortcuts::settingsKey(const QString& name) {
    return QStringLiteral("KeyboardShortcuts_") + name;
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
