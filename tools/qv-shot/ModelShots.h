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

}  // namespace ModelShots
