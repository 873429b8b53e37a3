#pragma once

#include "ui/common/AnimatedValue.h"

// The wizard's three shared motions, so that every moving part of it has one feel: a spring for page
// changes, a livelier one for the step icon's arrival, and a short fade.
namespace Motion {

AnimatedValue::Spring spring();
AnimatedValue::Spring springBouncy();
// Ease-out over 0.3 s, after `delaySeconds`.
AnimatedValue::Timing fade(double delaySeconds = 0.0);

}  // namespace Motion
