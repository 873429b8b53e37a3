#include "platform/backends/DesktopSession.h"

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

QString desktopName() {
    // A list, most specific first ("ubuntu:GNOME").
    const QStringList names = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    static const QList<std::pair<QString, QString>> known{
        {QStringLiteral("KDE"), QStringLiteral("Plasma")},     {QStringLiteral("GNOME"), QStringLiteral("GNOME")},
        {QStringLiteral("Hyprland"), QStringLiteral("Hyprland")}, {QStringLiteral("sway"), QStringLiteral("sway")},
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
