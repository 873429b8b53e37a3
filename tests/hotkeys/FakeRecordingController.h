#pragma once

#include "core/RecordingController.h"

// Toggles as the real controller does: start when hidden, stop when showing; counts every call.
class FakeRecordingController final : public RecordingController {
public:
    void handleToggleMiniRecorder() override {
        ++toggles;
        if (!visible) {
            visible = true;
            state = RecordingState::recording;
        } else {
            visible = false;
            state = RecordingState::idle;
        }
    }
    QCoro::Task<> cancelRecording() override {
        ++cancels;
        if (cancelHides && (state == RecordingState::recording || state == RecordingState::transcribing)) {
            visible = false;
            state = RecordingState::idle;
        }
        co_return;
    }
    bool isMiniRecorderVisible() const override { return visible; }
    RecordingState recordingState() const override { return state; }

    int toggles = 0;
    int cancels = 0;
    bool visible = false;
    // A cancel that leaves the recorder showing tells what a trigger does with the recorder up.
    bool cancelHides = true;
    RecordingState state = RecordingState::idle;
};
