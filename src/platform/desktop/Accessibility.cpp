#include "platform/desktop/Accessibility.h"

#include "platform/desktop/DesktopBackends.h"

Accessibility& Accessibility::shared() {
    static Accessibility* instance = DesktopBackends::require(&DesktopBackends::accessibility, "accessibility")();
    return *instance;
}
