#pragma once

#include "platform/base/AppRelauncher.h"

#include <QString>

// Restarts Quelvox after a crash (trap, abort, segmentation fault): the handler leaves a one-byte
// sentinel and starts a fresh copy before the crashed process exits. A sentinel younger than ten
// seconds at install time means that fresh copy is itself crashing, so the guard stays off and the
// loop ends after one relaunch.
namespace CrashRelaunchGuard {

inline constexpr double kCrashLoopWindowSeconds = 10.0;
inline constexpr const char* kSentinelName = "com.quelvox.crash-sentinel";
// Set in the relaunched copy's environment to the crashed process's id, so its single-instance check
// waits for that process to be gone instead of mistaking it for a running copy (the same marker as a
// relaunch on purpose).
inline constexpr const char* kRelaunchedAfterVariable = AppRelauncher::kRelaunchedAfterVariable;

// kSentinelName in this user's private runtime folder (PrivateRuntimeFolder); empty without one, and the
// guard is then not installed.
QString sentinelPath();

// Installs the guard for this program, once per launch, on the main thread.
void install();

// The same with the sentinel and the program to relaunch given; the relaunched program gets no
// arguments and this process's environment plus the relaunch marker.
void install(const QString& sentinelPath, const QString& relaunchProgram);

}  // namespace CrashRelaunchGuard
