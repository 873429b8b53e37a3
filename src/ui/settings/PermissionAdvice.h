#pragma once

#include "platform/desktop/PermissionChecks.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the Permissions tab says about what the desktop reports missing: each cause in a sentence, the steps
// that address that cause, and the button that can do something about it here, if any. Only the
// accessibility switch and the desktop's consent to typing are permissions a user grants; a sound server,
// a microphone, the keys a desktop offers and the accessibility service itself are things that are there or
// are not, and the tab says so in those words.
namespace PermissionAdvice {

enum class Action { none, openSoundSettings, turnOnAccessibility, allowTyping };

// How a card stands: missing things that are permissions, things that are not there, and a reach that is
// there for some programs only.
enum class Standing { granted, accessRequired, notAvailable, limited };

struct Advice {
    QStringList causes;  // one sentence a cause, in the order reported
    QStringList steps;   // the steps of every cause, in order, each once
    Action action = Action::none;
    Standing standing = Standing::granted;
};

// `canOpenSoundSettings`: a sound settings program is there to open.
Advice of(const QList<PermissionChecks::Reason>& missing, bool canOpenSoundSettings);

// The cause of one reason, in a sentence.
QString cause(PermissionChecks::Reason reason);
// What missing it means for a dictation, in a sentence: for the tab's summary.
QString consequence(const QList<PermissionChecks::Reason>& missing);
// Whether the user grants it (the accessibility switch, the desktop's consent to typing).
bool isPermission(PermissionChecks::Reason reason);
// Whether Quelvox can put words at the cursor of any app, once what is missing is granted: not where the
// desktop lets it type into no app, or into some only.
bool reachesEveryApp(const QList<PermissionChecks::Reason>& missing);

// The button's words.
QString actionText(Action action);

}  // namespace PermissionAdvice
