#pragma once

#include "ui/common/AnimatedValue.h"

#include <optional>

class QWidget;
struct ViewEnvironment;

// When a page may move: only while it can be seen, and only when the desktop wants animations. Quelvox
// stays up all day; a motion that runs behind a hidden or minimized window, or on a desktop that asked
// for none, costs wake-ups and helps nobody.
namespace DesktopMotion {

// The desktop's animations switch as the environment's desktop reports it (GNOME's own setting, or GTK's
// over XSETTINGS); where no desktop is asked (pictures, most tests): none.
bool wanted(const ViewEnvironment& environment);

// Whether `widget` is on screen now: shown, and its window not minimized (a minimized window's widgets
// still count as visible to Qt).
bool isSeen(const QWidget* widget);

// Moves `value` to `target` (from `from` when given) as `timing` or `spring` says when `animates` and
// `widget` is seen; otherwise puts it there at once. Returns whether it moves.
bool move(AnimatedValue& value, double target, const AnimatedValue::Timing& timing, bool animates,
          const QWidget* widget, std::optional<double> from = std::nullopt);
bool move(AnimatedValue& value, double target, const AnimatedValue::Spring& spring, bool animates,
          const QWidget* widget, std::optional<double> from = std::nullopt);

}  // namespace DesktopMotion
