#include "ui/settings/PercentText.h"

#include <cmath>

namespace PercentText {

namespace {
constexpr double kFloatNoise = 0.005;  // in percent: far below a step any control can make
}

QString wholeDown(double level) {
    return QString::number(static_cast<long long>(std::floor(level * 100.0 + kFloatNoise))) + QLatin1Char('%');
}

QString nearest(double level) {
    return QString::number(std::llround(level * 100.0)) + QLatin1Char('%');
}

}  // namespace PercentText
