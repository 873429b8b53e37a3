#pragma once

#include <QCoroTask>

// Mutes the default output while a dictation records and unmutes it afterwards (the unmute waits the
// user's resumption delay itself). The output-mute controller provides the real one; until then, and
// in tests, the recorder gets none() or a fake.
class OutputMuteHook {
public:
    virtual ~OutputMuteHook() = default;

    virtual QCoro::Task<> muteSystemAudio() = 0;
    virtual QCoro::Task<> unmuteSystemAudio() = 0;

    // Does nothing.
    static OutputMuteHook& none();
};
