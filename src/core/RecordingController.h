#pragma once

#include "core/RecordingState.h"

#include <QCoroTask>

// What the recording triggers need of the dictation controller: the one toggle every trigger shares,
// the cancel that Escape asks for, the quiet start of a key that may yet turn out to be part of the
// user's own shortcut, and the two states a trigger decides by.
class RecordingController {
public:
    virtual ~RecordingController() = default;

    // Starts a dictation, stops and transcribes it, or cancels it, by the controller's state; returns
    // at once. A quiet start under way is announced instead (see announceQuietStart()).
    virtual void handleToggleMiniRecorder() = 0;
    // Abandons the dictation in progress; does nothing unless recording or transcribing. A quiet start
    // under way is discarded, with no sound.
    virtual QCoro::Task<> cancelRecording() = 0;
    virtual bool isMiniRecorderVisible() const = 0;
    virtual RecordingState recordingState() const = 0;

    // A press that may still become a shortcut (a modifier recording key before another key joins it):
    // the microphone starts recording at once, so no word is lost, but nothing is shown, heard, paused
    // or refused yet, and the state stays idle. Returns at once; ignored unless idle with nothing shown.
    virtual void beginQuietStart() = 0;
    // The press is the recording key after all: the quiet start becomes a dictation as any start makes
    // one (cue, panels, media pause, the refusal when there is no model or microphone). Returns at once.
    virtual void announceQuietStart() = 0;
    // The press was part of a shortcut: the quiet start ends, its recording deleted, with nothing shown
    // or heard. Nothing when no quiet start is under way.
    virtual void discardQuietStart() = 0;
};
