#pragma once

#include <QString>

class QWidget;
class ShotEnvironment;

// The first-run wizard on each of its steps, and the states of a step that a user can meet.
namespace OnboardingShots {

// `typingConsent`: a Wayland desktop whose RemoteDesktop portal waits for the user's consent;
// `clipboardOnly`: one that lets no program type for another.
enum class Desktop {
    granted,
    noSoundServer,
    noMicrophone,
    accessibilityOff,
    cannotReach,
    typingConsent,
    clipboardOnly
};
// `cancelled`: the download was started and cancelled on the model step, which then says so and offers to
// download it after all.
// `usual`: as a first run with the internet meets the step: the model still downloading on the steps before
// the model step, on disk on the steps after it.
enum class ModelState { usual, downloading, cancelled, onDisk, failed };

QWidget* wizard(ShotEnvironment& env, int step, Desktop desktop = Desktop::granted,
                ModelState model = ModelState::usual);
// The recording key step on a Wayland desktop whose keys come through its shortcut portal (a key bound
// by the desktop; on Plasma the combination asked for instead of a lone modifier), or through Quelvox's
// commands (sway's config lines; Plasma's shortcut settings after it bound no key; GNOME before its portal,
// whose custom shortcuts run the toggle on the key's press).
enum class KeyRoute { desktopShortcut, swayCommands, plasmaCombination, plasmaUnbound, gnomeCommands };
QWidget* keyStepOnWayland(ShotEnvironment& env, KeyRoute keyRoute);
// The try-it step after the recording key found no model: the download failed, what is missing and the
// ways to a model in place of the suggestions.
QWidget* tryItWithoutModel(ShotEnvironment& env);
// The last step after a dictation that came to no words: its recording silent, or holding speech.
QWidget* tryItWithoutWords(ShotEnvironment& env, bool speechInRecording);
// The recording key step just after Custom was chosen from its menu, the recorder listening.
QWidget* customKeyChosen(ShotEnvironment& env);
// The dictionary packs step with two packs ticked.
QWidget* packsChosen(ShotEnvironment& env);
// Whether the wizard's page has finished arriving (its staged entrance, a bounce of its own), and a download
// under way has come as far as it will: a picture shows a page as it stands, not faded part-way in.
bool arrived(QWidget* wizard);
// The same, once the default model's download has failed.
bool arrivedAfterFailure(QWidget* wizard);

}  // namespace OnboardingShots
