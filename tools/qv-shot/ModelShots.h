#pragma once

class QWidget;
class ShotEnvironment;

// The models page in its busy states, on a fixed machine so the recommendations do not depend on
// the computer the picture is taken on.
namespace ModelShots {

// The switch notice, the system speech card, the current model, a download under way and one not
// downloaded.
QWidget* busyPage(ShotEnvironment& env);
// The system speech engine not installed: its banner in place of the card.
QWidget* withoutSystemSpeech(ShotEnvironment& env);
// What the user must know to act: the chosen model not downloaded yet, a download that failed offline
// with the part it kept (Resume and Discard), and an import refused, each said in a sentence.
QWidget* needingAttention(ShotEnvironment& env);
// A model imported under a name of its own, in use, with its card after the catalogue's.
QWidget* withImportedModel(ShotEnvironment& env);

}  // namespace ModelShots
