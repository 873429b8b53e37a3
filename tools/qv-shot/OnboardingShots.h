#pragma once

#include <QString>

class QWidget;
class ShotEnvironment;

// The first-run wizard on each of its steps, and the states of a step that a user can meet.
namespace OnboardingShots {

enum class Desktop { granted, noMicrophone, accessibilityOff, cannotReach };
enum class ModelState { notStarted, downloading, onDisk, failed };

QWidget* wizard(ShotEnvironment& env, int step, Desktop desktop = Desktop::granted,
                ModelState model = ModelState::notStarted);

}  // namespace OnboardingShots
