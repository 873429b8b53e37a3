#pragma once

// The scheduling of the calling thread. Work done ahead of need (loading a recogniser at start, while the
// desktop itself is starting) gives way to everything the user is waiting for.
namespace ThreadPriority {

// The nice value of background work: well behind the desktop, not starved on a busy machine.
constexpr int kBackgroundNice = 10;

// Puts the calling thread behind ordinary work, for CPU and disk alike. For good: an ordinary user cannot
// raise a thread's priority again, so only a thread that does nothing but such work calls this.
// False when the system refused.
bool lowerCurrentThread();

// The nice value of the calling thread.
int currentNice();

}  // namespace ThreadPriority
