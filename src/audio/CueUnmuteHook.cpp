#include "audio/CueUnmuteHook.h"

namespace {

class NoCueUnmute final : public CueUnmuteHook {
public:
    bool isSystemMuteEnabled() const override { return false; }
    void unmuteForCue() override {}
};

}  // namespace

CueUnmuteHook& CueUnmuteHook::none() {
    static NoCueUnmute hook;
    return hook;
}
