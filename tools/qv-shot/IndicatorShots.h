#pragma once

#include "core/NotificationType.h"
#include "core/RecordingState.h"

#include <QString>

#include <utility>
#include <vector>

class QWidget;
class ShotEnvironment;

// The recording indicators and toasts as pictures: one picture per panel with every state of it, one
// above the other, on a plain backdrop in the window colour of the chosen appearance, where a desktop
// would be.
namespace IndicatorShots {

// Recording into an app, warming up, transcribing, and at rest before the recording starts.
QWidget* floatingRecorder(ShotEnvironment& env);
// Recording, hovered (with the model line) and transcribing.
QWidget* notchStrip(ShotEnvironment& env);
// Toasts one above the other, their panels evenly apart, in the window colour of the appearance.
QWidget* toastStack(const std::vector<std::pair<NotificationType, QString>>& toasts);
// Information, success, a warning over two lines, and an error.
QWidget* toasts();
// The longest toasts the app shows, each whole: a failed start naming a folder with a long path, the
// audio service's failure, a dictation the full disk could not save, the clipboard notes.
QWidget* longestToasts();
// A short question and one cut to its line.
QWidget* correctionQuestion();
// The tray image in the slots trays offer (22, 24 and 32 pixels) on four panels, two light and two dark:
// at rest for a dark and for a light desktop, halfway, recording and transcribing.
QWidget* trayImage();

}  // namespace IndicatorShots
