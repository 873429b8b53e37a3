#pragma once

#include <QObject>

class TranscriptionState;

// Turns the recording key, the custom shortcuts, the middle-click hold and Escape into calls on the
// dictation controller. Created once, right after the controller.
class HotkeyManager : public QObject {
    Q_OBJECT

public:
    explicit HotkeyManager(TranscriptionState& transcriptionState, QObject* parent = nullptr);

    // Triggers are refused while a dictation is being recognised or its panels are going away.
    bool canProcessHotkeyAction() const;

private:
    TranscriptionState& m_transcriptionState;
};
