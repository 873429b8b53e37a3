#pragma once

// Opens a muted output right before the stop or cancel cue so the cue is heard. The output-mute controller
// provides the real one, which only ever unmutes an output it muted itself (one the user muted stays muted);
// until it is wired, and in tests, the sound manager gets none() or a fake.
class CueUnmuteHook {
public:
    virtual ~CueUnmuteHook() = default;

    // The user's "mute the output while recording" setting; with it off, cues never touch the output.
    virtual bool isSystemMuteEnabled() const = 0;
    virtual void unmuteForCue() = 0;

    // Output muting off, nothing to unmute.
    static CueUnmuteHook& none();
};
