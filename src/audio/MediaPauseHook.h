#pragma once

#include <QCoroTask>

// Pauses whatever media plays while a dictation records and resumes it afterwards. The media
// controller provides the real one; until then, and in tests, the recorder gets none() or a fake.
class MediaPauseHook {
public:
    virtual ~MediaPauseHook() = default;

    virtual QCoro::Task<> pauseMedia() = 0;
    virtual QCoro::Task<> resumeMedia() = 0;
    // The recording stopped: a pause that has not gone out yet never does.
    virtual void withdrawPendingPause() {}

    // Does nothing.
    static MediaPauseHook& none();
};
