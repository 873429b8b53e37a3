#include "platform/desktop/InputTrust.h"

#include "platform/desktop/ApplicationWorkspace.h"
#include "platform/desktop/KeySynthesizer.h"

#include <QtGlobal>

namespace InputTrust {

bool isTrusted(KeySynthesizer& keys, ApplicationWorkspace& workspace) {
    if (!keys.isAvailable()) {
        return false;
    }
    if (qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland")) {
        return true;
    }
    // Under XWayland an X window has the focus only while an X11 program is in front.
    return workspace.frontmostApplication().has_value();
}

}  // namespace InputTrust
