#include "ui/onboarding/KeyBindingLines.h"

namespace {

enum class Desktop { sway, hyprland, plasma, gnome, other };

Desktop desktopOf(const QString& name) {
    // XDG_CURRENT_DESKTOP may list several names ("ubuntu:GNOME"); i3-style configs share sway's lines.
    for (const QString& part : name.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (part.compare(QStringLiteral("sway"), Qt::CaseInsensitive) == 0) {
            return Desktop::sway;
        }
        if (part.compare(QStringLiteral("Hyprland"), Qt::CaseInsensitive) == 0) {
            return Desktop::hyprland;
        }
        if (part.compare(QStringLiteral("KDE"), Qt::CaseInsensitive) == 0) {
            return Desktop::plasma;
        }
        if (part.compare(QStringLiteral("GNOME"), Qt::CaseInsensitive) == 0) {
            return Desktop::gnome;
        }
    }
    return Desktop::other;
}

const QString kToggle = QStringLiteral("quelvox --dictate toggle");

}  // namespace

namespace KeyBindingLines {

QString keyName(HotkeyOption option) {
    switch (option) {
    case HotkeyOption::rightControl:
        return QStringLiteral("Control_R");
    case HotkeyOption::leftControl:
        return QStringLiteral("Control_L");
    case HotkeyOption::rightOption:
        return QStringLiteral("Alt_R");
    case HotkeyOption::leftOption:
        return QStringLiteral("Alt_L");
    case HotkeyOption::rightCommand:
        return QStringLiteral("Super_R");
    case HotkeyOption::rightShift:
        return QStringLiteral("Shift_R");
    case HotkeyOption::none:
    case HotkeyOption::fn:
    case HotkeyOption::rightOptionRightShift:
    case HotkeyOption::custom:
        break;
    }
    return {};
}

QString lines(const QString& desktop, HotkeyOption option) {
    const QString key = keyName(option);
    switch (desktopOf(desktop)) {
    case Desktop::sway:
        if (key.isEmpty()) {
            return QStringLiteral("bindsym Mod4+d exec %1").arg(kToggle);
        }
        return QStringLiteral(
                   "bindsym --no-repeat %1 exec quelvox --dictate press\n"
                   "bindsym --release %1 exec quelvox --dictate release")
            .arg(key);
    case Desktop::hyprland:
        if (key.isEmpty()) {
            return QStringLiteral("bind = SUPER, D, exec, %1").arg(kToggle);
        }
        return QStringLiteral(
                   "bind = , %1, exec, quelvox --dictate press\n"
                   "bindr = , %1, exec, quelvox --dictate release")
            .arg(key);
    case Desktop::plasma:  // its command shortcuts run on the press only
    case Desktop::gnome:
    case Desktop::other:
        break;
    }
    return kToggle;
}

bool followsChoice(const QString& desktop) {
    const Desktop kind = desktopOf(desktop);
    return kind == Desktop::sway || kind == Desktop::hyprland;
}

bool toggles(const QString& desktop, HotkeyOption option) {
    return lines(desktop, option) == kToggle;
}

QString toggleShortcut(const QString& desktop, HotkeyOption option) {
    return followsChoice(desktop) && keyName(option).isEmpty() ? QStringLiteral("Super+D") : QString();
}

QString where(const QString& desktop) {
    switch (desktopOf(desktop)) {
    case Desktop::sway:
        return QStringLiteral("Add these lines to ~/.config/sway/config, then reload it:");
    case Desktop::hyprland:
        return QStringLiteral("Add these lines to hyprland.conf:");
    case Desktop::plasma:
        return QStringLiteral(
            "In System Settings › Shortcuts, choose Add New › Command or Script, then give this command a key:");
    case Desktop::gnome:
        // The long names along the path do not break inside, and a line ends after a "›", not before it.
        return QStringLiteral("In Settings\u00a0› Keyboard\u00a0› View\u00a0and\u00a0Customize\u00a0Shortcuts\u00a0› "
                              "Custom\u00a0Shortcuts, add one that runs:");
    case Desktop::other:
        break;
    }
    return QStringLiteral("Add a custom shortcut in your desktop’s keyboard settings that runs:");
}

}  // namespace KeyBindingLines
