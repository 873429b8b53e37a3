#pragma once

#include <QString>

// The dictation controller's coarse state, watched by the indicators, hotkeys, menu and dashboard.
enum class RecordingState { idle, recording, transcribing, busy };

// The case name as log lines show it ("idle", "recording", "transcribing", "busy").
QString recordingStateName(RecordingState state);
