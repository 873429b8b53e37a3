#pragma once

class QWidget;
class ShotEnvironment;

// The update controls, the feedback form and the About pane as pictures.
namespace UpdateShots {

// The About pane with every link, or with only the addresses this build has.
QWidget* aboutPane(ShotEnvironment& env, bool everyLink);

enum class FeedbackState { editing, sending, thanks, refused };
// The feedback form filled in, while it sends, and thanking.
QWidget* feedbackForm(ShotEnvironment& env, FeedbackState state);

// The version badge in each update state (none, available, staged; at rest and under the pointer),
// the "Check for Updates..." button enabled and disabled, and the banner of a staged update.
QWidget* updateControls(ShotEnvironment& env);

enum class UpdateWindowState { found, foundElsewhere, downloading, ready, failed };
// The updater's window at one step of an update.
QWidget* updateWindow(UpdateWindowState state);

}  // namespace UpdateShots
