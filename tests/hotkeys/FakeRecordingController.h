#pragma once

#include "core/RecordingController.h"

#include <utility>

// Toggles as the real controller does: start when hidden, stop when showing; counts every call.
class FakeRecordingController final : public RecordingController {
public:
    void handleToggleMiniRecorder() override {
        ++toggles;
        quiet = false;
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
        if (std::exchange(quiet, false)) {
            ++discards;
            co_return;
        }
        if (cancelHides && (state == RecordingState::recording || state == RecordingState::transcribing)) {
            visible = false;
            state = RecordingState::idle;
        }
        co_return;
    }
    bool isMiniRecorderVisible() const override { return visible; }
    RecordingState recordingState() const override { return state; }
    // As the real controller: a quiet start shows nothing; announcing it is the start a toggle makes.
    void beginQuietStart() override {
        ++quietStarts;
        if (!visible && state == RecordingState::idle) {
            quiet = true;
        }
    }
    void announceQuietStart() override {
        if (std::exchange(quiet, false) || !visible) {
            handleToggleMiniRecorder();
        }
    }
    void discardQuietStart() override {
        if (std::exchange(quiet, false)) {
            ++discards;
        }
    }

    int toggles = 0;
    int cancels = 0;
    int quietStarts = 0;
    int discards = 0;
    // A quiet start is under way: recording, nothing shown.
    bool quiet = false;
    bool visible = false;
    // A cancel that leaves the recorder showing tells what a trigger does with the recorder up.
    bool cancelHides = true;
    RecordingState state = RecordingState::idle;
};
