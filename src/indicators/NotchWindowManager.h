#pragma once

#include "app/RecorderPanel.h"

class Recorder;
class TranscriptionState;

// The recorder strip at the top centre of a built-in display. Off by default; until the strip is
// drawn it shows nothing, like the recorder on a machine without a built-in display.
class NotchWindowManager final : public RecorderPanel {
public:
    NotchWindowManager(TranscriptionState& transcriptionState, Recorder& recorder);

    void show() override {}
    void hide() override {}
    bool isVisible() const override { return false; }
};
