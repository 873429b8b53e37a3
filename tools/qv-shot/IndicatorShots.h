#pragma once

#include "app/NotificationType.h"
#include "app/RecordingState.h"

#include <QString>

class QWidget;
class ShotEnvironment;

// The recording indicators and toasts as pictures: each panel on a plain backdrop in the window colour
// of the chosen appearance, where a desktop would be.
namespace IndicatorShots {

QWidget* floatingRecorder(ShotEnvironment& env, RecordingState state, bool isLoadingModel = false);
QWidget* notchStrip(ShotEnvironment& env, RecordingState state, bool hovering = false);
QWidget* toast(NotificationType type, const QString& message);
QWidget* correctionQuestion(const QString& message);
// The tray image's frames side by side on a dark and a light panel: at rest, halfway, recording and
// transcribing.
QWidget* trayImage();

}  // namespace IndicatorShots
