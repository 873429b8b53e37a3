#include "ui/common/MotionCurves.h"

#include <QPointF>

#include <cmath>
#include <numbers>

namespace MotionCurves {

namespace {

QEasingCurve bezier(double x1, double y1, double x2, double y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

constexpr double kSpringResponse = 0.3;
constexpr double kSpringDamping = 0.8;

qreal springProgress(qreal progress) {
    if (progress >= 1.0) {
        return 1.0;
    }
    return springPosition(progress * kSpringDurationMs / 1000.0);
}

}  // namespace

QEasingCurve easeIn() {
    return bezier(0.42, 0.0, 1.0, 1.0);
}

QEasingCurve easeOut() {
    return bezier(0.0, 0.0, 0.58, 1.0);
}

QEasingCurve easeInOut() {
    return bezier(0.42, 0.0, 0.58, 1.0);
}

QEasingCurve spring() {
    QEasingCurve curve;
    curve.setCustomType(&springProgress);
    return curve;
}

double springPosition(double seconds) {
    const double omega = 2 * std::numbers::pi / kSpringResponse;
    const double decay = kSpringDamping * omega;
    const double damped = omega * std::sqrt(1 - kSpringDamping * kSpringDamping);
    return 1 - std::exp(-decay * seconds) * (std::cos(damped * seconds) + decay / damped * std::sin(damped * seconds));
}

}  // namespace MotionCurves
