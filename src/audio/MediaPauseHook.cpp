#include "audio/MediaPauseHook.h"

namespace {

class NoMediaPause final : public MediaPauseHook {
public:
    QCoro::Task<> pauseMedia() override { co_return; }
    QCoro::Task<> resumeMedia() override { co_return; }
};

}  // namespace

MediaPauseHook& MediaPauseHook::none() {
    static NoMediaPause hook;
    return hook;
}
