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

namespace {

template <typename Curve>
bool moveBy(AnimatedValue& value, double target, const Curve& curve, bool animates, const QWidget* widget,
            std::optional<double> from) {
    if (!animates || !isSeen(widget)) {
        value.set(target);
        return false;
    }
    if (from) {
        value.set(*from);
    }
    value.animate(target, curve);
    return true;
}

}  // namespace

bool move(AnimatedValue& value, double target, const AnimatedValue::Timing& timing, bool animates,
          const QWidget* widget, std::optional<double> from) {
    return moveBy(value, target, timing, animates, widget, from);
}

bool move(AnimatedValue& value, double target, const AnimatedValue::Spring& spring, bool animates,
          const QWidget* widget, std::optional<double> from) {
    return moveBy(value, target, spring, animates, widget, from);
}

}  // namespace DesktopMotion
