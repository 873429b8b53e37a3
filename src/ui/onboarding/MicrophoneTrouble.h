#pragma once

#include <QString>
#include <QWidget>

class CapsuleActionButton;
class CauseNote;
class OnboardingModel;
class WaitingRow;

// What keeps the microphone from recording, said first and large, what to do about it, the desktop's
// sound settings where they can help (a microphone to plug in or switch on, with a tool for them
// installed), and the quiet sign that the step keeps looking for what is missing. Shown on the microphone
// step and, while nothing could be heard, on the try-it step: both look again every second.
class MicrophoneTrouble : public QWidget {
    Q_OBJECT

public:
    static inline const QString noServerText = QStringLiteral("No sound server answers.");
    static inline const QString noServerRemedy = QStringLiteral("Start PulseAudio or PipeWire.");
    static inline const QString noMicrophoneText = QStringLiteral("No microphone found.");
    static inline const QString noMicrophoneRemedy =
        QStringLiteral("Plug one in, or enable it in your sound settings.");
    // Linux asks no permission for a microphone: what the steps wait for is what is missing.
    static inline const QString waitingText = QStringLiteral("Looking for a microphone…");
    static inline const QString serverWaitingText = QStringLiteral("Looking for a sound server…");

    explicit MicrophoneTrouble(OnboardingModel& model, QWidget* parent = nullptr);

    CauseNote* causeNote() const { return m_cause; }
    CapsuleActionButton* soundSettingsButton() const { return m_soundSettings; }
    WaitingRow* waitingRow() const { return m_waiting; }

    void refresh();

private:
    OnboardingModel& m_model;
    CauseNote* m_cause;
    CapsuleActionButton* m_soundSettings;
    WaitingRow* m_waiting;
};
