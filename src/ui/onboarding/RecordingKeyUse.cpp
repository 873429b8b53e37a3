#include "ui/onboarding/RecordingKeyUse.h"

#include "ui/onboarding/KeyBindingLines.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace {

const QString kDictateShortcutId = QStringLiteral("dictate");

enum class KeySide { unsaid, left, right };
enum class KeyKind { control, alt, super, shift };

struct NamedKey {
    KeySide side;
    KeyKind kind;
};

std::optional<NamedKey> namedKeyOf(HotkeyOption option) {
    const std::optional<GlobalKey> key = HotkeyOptions::key(option);
    if (!key) {
        return std::nullopt;
    }
    switch (*key) {
    case GlobalKey::rightAlt:
        return NamedKey{KeySide::right, KeyKind::alt};
    case GlobalKey::leftAlt:
        return NamedKey{KeySide::left, KeyKind::alt};
    case GlobalKey::leftControl:
        return NamedKey{KeySide::left, KeyKind::control};
    case GlobalKey::rightControl:
        return NamedKey{KeySide::right, KeyKind::control};
    case GlobalKey::rightSuper:
        return NamedKey{KeySide::right, KeyKind::super};
    case GlobalKey::rightShift:
        return NamedKey{KeySide::right, KeyKind::shift};
    case GlobalKey::escape:
        break;
    }
    return std::nullopt;
}

std::optional<KeyKind> keyKindOf(const QString& word) {
    if (word == QLatin1String("control") || word == QLatin1String("ctrl")) {
        return KeyKind::control;
    }
    if (word == QLatin1String("alt") || word == QLatin1String("option")) {
        return KeyKind::alt;
    }
    if (word == QLatin1String("super") || word == QLatin1String("meta") || word == QLatin1String("logo") ||
        word == QLatin1String("win") || word == QLatin1String("windows")) {
        return KeyKind::super;
    }
    if (word == QLatin1String("shift")) {
        return KeyKind::shift;
    }
    return std::nullopt;
}

}  // namespace

bool RecordingKeyUse::names(const QString& description, HotkeyOption option) {
    const std::optional<NamedKey> wanted = namedKeyOf(option);
    if (!wanted) {
        return false;
    }
    // Desktops describe keys in words ("Right Ctrl") or by keysym ("Control_R").
    static const QRegularExpression separators(QStringLiteral("[\\s_+\\-]+"));
    KeySide side = KeySide::unsaid;
    std::optional<KeyKind> kind;
    for (const QString& word : description.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (word == QLatin1String("right") || word == QLatin1String("r")) {
            side = KeySide::right;
        } else if (word == QLatin1String("left") || word == QLatin1String("l")) {
            side = KeySide::left;
        } else if (const std::optional<KeyKind> named = keyKindOf(word); named && !kind) {
            kind = named;
        } else {
            return false;  // a second key, or a key that is no modifier: a combination
        }
    }
    return kind == wanted->kind && (side == KeySide::unsaid || side == wanted->side);
}

RecordingKeyUse RecordingKeyUse::of(const InputRoute& route, const QString& desktop, HotkeyOption option,
                                    const QString& chosenName, bool quickTapStarts) {
    RecordingKeyUse use;
    use.name = chosenName;
    switch (route.kind) {
    case InputRoute::Kind::desktopShortcut: {
        const QString bound = route.triggers.value(kDictateShortcutId);
        // The custom shortcut is bound under its own name, and shows as recorded.
        if (!bound.isEmpty() && option != HotkeyOption::custom && !names(bound, option)) {
            use.name = bound;
            use.boundInstead = true;
            use.press = quickTapStarts ? Press::toggle : Press::holdShortcut;
        }
        break;
    }
    case InputRoute::Kind::command:
        use.desktopChooses = !KeyBindingLines::followsChoice(desktop);
        if (use.desktopChooses) {
            use.name.clear();
        } else if (const QString shortcut = KeyBindingLines::toggleShortcut(desktop, option); !shortcut.isEmpty()) {
            use.name = shortcut;  // the lines bind it for a choice no one key stands for
        }
        if (KeyBindingLines::toggles(desktop, option)) {
            use.press = Press::toggle;
        }
        break;
    case InputRoute::Kind::none:
    case InputRoute::Kind::x11:
    case InputRoute::Kind::keyboardDevices:
        break;
    }
    return use;
}
