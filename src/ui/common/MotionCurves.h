#pragma once

#include <QEasingCurve>

// The curves the indicators and pages animate with, shaped like the desktop motion users know from the
// original design: cubic ease-in, ease-out and ease-in-out, and the spring of the floating recorder's entry.
namespace MotionCurves {

QEasingCurve easeIn();
QEasingCurve easeOut();
QEasingCurve easeInOut();

// A spring of 0.3 s response and damping fraction 0.8, for an animation of kSpringDurationMs (the time it
// takes to settle within 0.1 %). It overshoots by 1.5 % before it settles.
inline constexpr int kSpringDurationMs = 450;
QEasingCurve spring();
// The spring's position at `seconds` after its start, 0 → 1.
double springPosition(double seconds);

}  // namespace MotionCurves
