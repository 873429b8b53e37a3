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

QString unbroken(QString path) {
    return path.replace(QLatin1Char(' '), QChar(0xa0));
}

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
        // A way through menus reads as one: it never breaks inside, so no line ends on a "›".
        return QStringLiteral("In %1, choose %2, then give this command a key:")
            .arg(shortcutSettings(desktop), unbroken(QStringLiteral("Add New › Command or Script")));
    case Desktop::gnome:
        return QStringLiteral("In %1, add one that runs:")
            .arg(shortcutSettings(desktop) + unbroken(QStringLiteral(" › Custom Shortcuts")));
    case Desktop::other:
        break;
    }
    return QStringLiteral("Add a custom shortcut in your desktop’s keyboard settings that runs:");
}

QString shortcutSettings(const QString& desktop) {
    switch (desktopOf(desktop)) {
    case Desktop::plasma:
        return unbroken(QStringLiteral("System Settings › Shortcuts"));
    case Desktop::gnome:
        return unbroken(QStringLiteral("Settings › Keyboard › View and Customize Shortcuts"));
    case Desktop::sway:
    case Desktop::hyprland:
    case Desktop::other:
        break;
    }
    return QStringLiteral("your desktop’s shortcut settings");
}

}  // namespace KeyBindingLines
