#pragma once

#include "core/RecordingState.h"

#include <QCoroTask>

// What the recording triggers need of the dictation controller: the one toggle every trigger shares,
// the cancel that Escape asks for, and the two states a trigger decides by.
class RecordingController {
public:
    virtual ~RecordingController() = default;

    // Starts a dictation, stops and transcribes it, or cancels it, by the controller's state; returns
    // at once.
    virtual void handleToggleMiniRecorder() = 0;
    // Abandons the dictation in progress; does nothing unless recording or transcribing.
    virtual QCoro::Task<> cancelRecording() = 0;
    virtual bool isMiniRecorderVisible() const = 0;
    virtual RecordingState recordingState() const = 0;
};
