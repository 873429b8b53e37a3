#pragma once

// What the benchmarks of the main window's pages share: the sentences of a long history, the event loop
// run until the page has done what it queued, and the stopwatch.

#include <QCoreApplication>

#include <array>
#include <chrono>

namespace PageBench {

using SteadyClock = std::chrono::steady_clock;

inline const std::array<const char*, 6> kTexts = {
    "Remind me to water the tomatoes before the heat comes back on Saturday.",
    "Thanks for sending the draft over so quickly, the second section needs a clearer opening.",
    "Add oat milk, lemons and a loaf of rye bread to the shopping list.",
    "The meeting moved to Friday at half past two in the small room on the third floor.",
    "Call the garage about the winter tyres and ask whether they can fit them next week.",
    "Notes for the design review: the sidebar feels crowded on small screens.",
};

inline double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Runs what the event loop has queued, delayed layouts (zero-time timers) included.
inline void settle() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    }
}

}  // namespace PageBench
