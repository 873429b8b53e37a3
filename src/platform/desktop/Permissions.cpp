#include "platform/desktop/Permissions.h"

#include "platform/desktop/PermissionChecks.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

bool Permissions::microphoneAvailable(AudioHal& hal) {
    return PermissionChecks::microphone(hal).isGranted();
}

bool Permissions::openSoundSettings() {
    // Fixed programs with fixed arguments: nothing here comes from outside.
    struct Tool {
        const char* program;
        QStringList arguments;
    };
    const Tool tools[] = {
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
        {"pavucontrol", {QStringLiteral("--tab=4")}},
        {"xfce4-pulseaudio-plugin", {}},
    };
    for (const Tool& tool : tools) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool.program));
        if (!path.isEmpty() && QProcess::startDetached(path, tool.arguments)) {
            return true;
        }
    }
    return false;
}
