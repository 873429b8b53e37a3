#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// A shared flag that cooperating work checks or subscribes to; copies share one state, so the owner
// of a task keeps a copy and cancels it while the task holds another.
class CancellationToken {
public:
    CancellationToken();

    void cancel();
    bool isCancelled() const;

    // Runs `callback` once when the token is cancelled (at once if it already is). Returns an id for
    // removeCallback(), or 0 when the callback already ran.
    std::uint64_t onCancel(std::function<void()> callback) const;
    void removeCallback(std::uint64_t id) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
