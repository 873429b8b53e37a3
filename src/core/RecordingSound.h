#pragma once

// What is known of whether a dictation's recording held any sound. It decides how a dictation that came
// to no words is told: a silent recording points at the microphone, one with sound at the recogniser.
enum class RecordingSound {
    // Not measured yet, or the recording cannot be read (deleted, damaged): nothing is claimed.
    unknown,
    // Nothing the recorder takes for audio (a muted or dead microphone), or no speech by the silence gate.
    silent,
    // Sound reached the recording.
    audible,
};
