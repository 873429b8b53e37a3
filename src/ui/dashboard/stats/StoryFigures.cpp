#include "ui/dashboard/stats/StoryFigures.h"

#include "ui/dashboard/stats/DashboardFormat.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHour = 3600;
constexpr double kMinute = 60;
// Far beyond any real total, as the format caps it.
constexpr double kLargestSeconds = 1e15;

double wholeSeconds(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? std::trunc(std::min(seconds, kLargestSeconds)) : 0.0;
}

double wholeMinutes(double seconds) {
    return std::trunc(seconds / kMinute) * kMinute;
}

// What the display keeps of a time: its seconds under an hour, its minutes from an hour on.
double asShown(double seconds) {
    const double whole = wholeSeconds(seconds);
    return whole < kHour ? whole : wholeMinutes(whole);
}

}  // namespace

StoryFigures StoryFigures::of(double typingSeconds, double dictatedSeconds) {
    const double typing = asShown(typingSeconds);
    double dictated = asShown(dictatedSeconds);
    double saved = std::max(0.0, typing - dictated);
    if (saved >= kHour && std::fmod(saved, kMinute) != 0) {
        // The saved figure shows whole minutes and so does typing (at least as long): the dictated one must
        // too, or the seconds it shows would be lost from the difference.
        dictated = wholeMinutes(dictated);
        saved = std::max(0.0, typing - dictated);
    }
    return StoryFigures{DashboardFormat::duration(typing), DashboardFormat::duration(dictated),
                        DashboardFormat::duration(saved)};
}
