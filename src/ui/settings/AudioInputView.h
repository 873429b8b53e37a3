#pragma once

#include <QWidget>

class Clock;
class MicrophoneSection;
class SoundEffectsSection;
class UserDefaults;
class WhileRecordingSection;
struct AudioPaneServices;

// The Sound & Mic tab: the dictation cues, the microphone and its input level, and what a dictation does
// to other sound, one section under the other. It keeps nothing of its own: every value is a shared audio
// object's or a setting, and follows them while shown.
class AudioInputView : public QWidget {
    Q_OBJECT

public:
    AudioInputView(AudioPaneServices& services, UserDefaults& defaults, Clock& clock, QWidget* parent = nullptr);

    SoundEffectsSection* soundEffects() const { return m_sounds; }
    MicrophoneSection* microphone() const { return m_microphone; }
    WhileRecordingSection* whileRecording() const { return m_whileRecording; }

private:
    SoundEffectsSection* m_sounds;
    MicrophoneSection* m_microphone;
    WhileRecordingSection* m_whileRecording;
};
