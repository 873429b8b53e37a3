#include "hotkeys/HotkeyManager.h"

#include "app/TranscriptionState.h"

HotkeyManager::HotkeyManager(TranscriptionState& transcriptionState, QObject* parent)
    : QObject(parent), m_transcriptionState(transcriptionState) {}

bool HotkeyManager::canProcessHotkeyAction() const {
    const RecordingState state = m_transcriptionState.recordingState();
    return state != RecordingState::transcribing && state != RecordingState::busy;
}
