#include "platform/desktop/DesktopSession.h"

#include <QStringList>
#include <QtGlobal>

namespace DesktopSession {

bool isWayland() {
    const QString type = qEnvironmentVariable("XDG_SESSION_TYPE");
    if (!type.isEmpty()) {
        return type == QLatin1String("wayland");
    }
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString currentDesktop() {
    const QString named = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (!named.isEmpty()) {
        return named;
    }
    // Set by the compositor for every program it starts, whoever started the compositor.
    if (!qEnvironmentVariableIsEmpty("SWAYSOCK")) {
        return QStringLiteral("sway");
    }
    if (!qEnvironmentVariableIsEmpty("HYPRLAND_INSTANCE_SIGNATURE")) {
        return QStringLiteral("Hyprland");
    }
    return {};
}

QString desktopName() {
    // A list, most specific first ("ubuntu:GNOME").
    const QStringList names = currentDesktop().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    static const QList<std::pair<QString, QString>> known{
        {QStringLiteral("KDE"), QStringLiteral("Plasma")},
        {QStringLiteral("GNOME"), QStringLiteral("GNOME")},
        {QStringLiteral("Hyprland"), QStringLiteral("Hyprland")},
        {QStringLiteral("sway"), QStringLiteral("sway")},
    };
    for (const QString& name : names) {
        for (const auto& [id, shown] : known) {
            if (name.compare(id, Qt::CaseInsensitive) == 0) {
                return shown;
            }
        }
    }
    return names.isEmpty() ? QString() : names.constLast();
}

}  // namespace DesktopSession
