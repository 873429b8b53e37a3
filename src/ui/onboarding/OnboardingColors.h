#pragma once

#include "ui/onboarding/OnboardingModel.h"

#include <QColor>
#include <QPalette>

// The wizard's colours of a step hue: a shade that reads as text and symbols on the window, and a deep
// one that carries white text (the Continue capsule, a ticked tile).
namespace OnboardingColors {

QColor text(OnboardingModel::StepHue hue, const QPalette& palette);
QColor fill(OnboardingModel::StepHue hue, const QPalette& palette);

}  // namespace OnboardingColors
