#include "platform/desktop/ApplicationWorkspace.h"

#include "platform/desktop/DesktopBackends.h"

ApplicationWorkspace& ApplicationWorkspace::shared() {
    static ApplicationWorkspace* instance =
        DesktopBackends::require(&DesktopBackends::applicationWorkspace, "the application workspace")();
    return *instance;
}

ApplicationWorkspace::KeyboardFocus ApplicationWorkspace::keyboardFocus() {
    return KeyboardFocus::of(frontmostApplication());
}
