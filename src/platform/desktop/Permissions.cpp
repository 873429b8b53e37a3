/*
 * Reports whether recording is possible through the microphone check, and finds or starts a sound
 * settings program from one ordered table. The programs are looked up afresh at each call, so one
 * installed meanwhile is found.
 */
#include "platform/desktop/Permissions.h"

#include "platform/desktop/PermissionChecks.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Fixed programs with fixed arguments, each opened on its input page where it has one: nothing here
// comes from outside.
struct SoundSettingsTool {
    const char* program;
    QStringList arguments;
};

const SoundSettingsTool kSoundSettingsTools[] = {
    {"gnome-control-center", {QStringLiteral("sound")}},
    {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
    {"pavucontrol", {QStringLiteral("--tab=4")}},
};

QString findTool(const SoundSettingsTool& tool) {
    return QStandardPaths::findExecutable(QString::fromLatin1(tool.program));
}

}  // namespace

bool Permissions::microphoneAvailable(AudioHal& hal) {
    return PermissionChecks::microphone(hal).isGranted();
}

bool Permissions::hasSoundSettings() {
    for (const SoundSettingsTool& tool : kSoundSettingsTools) {
        if (!findTool(tool).isEmpty()) {
            return true;
        }
    }
    return false;
}

bool Permissions::openSoundSettings() {
    for (const SoundSettingsTool& tool : kSoundSettingsTools) {
        const QString path = findTool(tool);
        // A program that is found but does not start leaves the search going, so this can return
        // false although hasSoundSettings() returned true. Started detached, it keeps running
        // after the app exits.
        if (!path.isEmpty() && QProcess::startDetached(path, tool.arguments)) {
            return true;
        }
    }
    return false;
}
