/*
 * Builds the animation parameters from shared constants, so a change to one reaches every caller.
 */
#include "ui/onboarding/Motion.h"

#include "ui/common/MotionCurves.h"

namespace {
constexpr double kResponseSeconds = 0.45;
constexpr double kDamping = 0.78;
constexpr double kBouncyDamping = 0.65;
constexpr double kFadeSeconds = 0.3;
}  // namespace

namespace Motion {

AnimatedValue::Spring spring() {
    return AnimatedValue::Spring::response(kResponseSeconds, kDamping);
}

AnimatedValue::Spring springBouncy() {
    // Same response as spring(), but damping of 0.65 instead of 0.78, so it overshoots further
    // before settling.
    return AnimatedValue::Spring::response(kResponseSeconds, kBouncyDamping);
}

AnimatedValue::Timing fade(double delaySeconds) {
    return AnimatedValue::Timing{kFadeSeconds, MotionCurves::easeOut(), delaySeconds};
}

}  // namespace Motion
