#pragma once

#include <QString>
#include <QWidget>

class CapsuleActionButton;
class CauseNote;
class OnboardingModel;

// What keeps the microphone from recording, said first and large, what to do about it, and the desktop's
// sound settings where they can help (a microphone to plug in or switch on, with a tool for them
// installed). Shown on the microphone step and, while nothing could be heard, on the try-it step.
class MicrophoneTrouble : public QWidget {
    Q_OBJECT

public:
    static inline const QString noServerText = QStringLiteral("No sound server answers.");
    static inline const QString noServerRemedy = QStringLiteral("Start PulseAudio or PipeWire.");
    static inline const QString noMicrophoneText = QStringLiteral("No microphone found.");
    static inline const QString noMicrophoneRemedy =
        QStringLiteral("Plug one in or switch it on in your sound settings.");

    explicit MicrophoneTrouble(OnboardingModel& model, QWidget* parent = nullptr);

    CauseNote* causeNote() const { return m_cause; }
    CapsuleActionButton* soundSettingsButton() const { return m_soundSettings; }

    void refresh();

private:
    OnboardingModel& m_model;
    CauseNote* m_cause;
    CapsuleActionButton* m_soundSettings;
};
