#include "platform/desktop/InputTrust.h"

#include "platform/desktop/ApplicationWorkspace.h"
#include "platform/desktop/KeySynthesizer.h"

namespace InputTrust {

Verdict verdict(KeySynthesizer& keys, ApplicationWorkspace& workspace) {
    if (keys.reach() == KeySynthesizer::Reach::x11Programs) {
        // Under XWayland an X window has the focus only while an X11 program is in front; a desktop that
        // tells its own programs apart (sway) names a Wayland one without an X window.
        const std::optional<RunningApplication> front = workspace.frontmostApplication();
        return keys.isAvailable() && front && front->window != 0 ? Verdict::trusted : Verdict::outOfReach;
    }
    return keys.isAvailable() ? Verdict::trusted : Verdict::keysUnavailable;
}

bool isTrusted(KeySynthesizer& keys, ApplicationWorkspace& workspace) {
    return verdict(keys, workspace) == Verdict::trusted;
}

}  // namespace InputTrust
