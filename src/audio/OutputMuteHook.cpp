#include "audio/OutputMuteHook.h"

namespace {

class NoOutputMute final : public OutputMuteHook {
public:
    QCoro::Task<> muteSystemAudio() override { co_return; }
    QCoro::Task<> unmuteSystemAudio() override { co_return; }
};

}  // namespace

OutputMuteHook& OutputMuteHook::none() {
    static NoOutputMute hook;
    return hook;
}
