#include "ui/common/DesktopMotion.h"

#include "core/OnboardingProbes.h"
#include "ui/common/ViewEnvironment.h"

#include <QWidget>

namespace DesktopMotion {

bool wanted(const ViewEnvironment& environment) {
    return environment.onboardingProbes != nullptr && environment.onboardingProbes->animationsEnabled();
}

bool isSeen(const QWidget* widget) {
    return widget != nullptr && widget->isVisible() && !widget->window()->isMinimized();
}

}  // namespace DesktopMotion
