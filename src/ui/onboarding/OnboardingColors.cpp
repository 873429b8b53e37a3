#include "ui/onboarding/OnboardingColors.h"

#include "ui/common/QVColors.h"

namespace OnboardingColors {

QColor text(OnboardingModel::StepHue hue, const QPalette& palette) {
    switch (hue) {
    case OnboardingModel::StepHue::blue:
        return QVColors::hue(QVColors::Hue::blue, palette);
    case OnboardingModel::StepHue::orange:
        return QVColors::hue(QVColors::Hue::orange, palette);
    case OnboardingModel::StepHue::green:
        return QVColors::hue(QVColors::Hue::green, palette);
    case OnboardingModel::StepHue::accent:
        break;
    }
    return QVColors::accentForeground(palette);
}

QColor fill(OnboardingModel::StepHue hue, const QPalette& palette) {
    switch (hue) {
    case OnboardingModel::StepHue::blue:
        return QVColors::solid(QVColors::Hue::blue);
    case OnboardingModel::StepHue::orange:
        return QVColors::solid(QVColors::Hue::orange);
    case OnboardingModel::StepHue::green:
        return QVColors::solid(QVColors::Hue::green);
    case OnboardingModel::StepHue::accent:
        break;
    }
    return QVColors::accent(palette);
}

}  // namespace OnboardingColors
