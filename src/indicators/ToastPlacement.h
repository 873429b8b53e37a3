#pragma once

#include "indicators/ScreenLayout.h"

#include <QRect>
#include <QSize>

#include <optional>

// Where a toast or the correction question goes: centred 8 above the floating recorder (whether or not
// the recorder is showing), below it when there is no room above, and always 8 inside the visible area
// of the recorder's screen (else the primary one). With no screen at all, the first guess stands.
namespace ToastPlacement {

inline constexpr int kGap = 8;
inline constexpr int kMargin = 8;

QRect frame(const QSize& size, const QRect& recorder, const ScreenLayout& layout);

// The most a panel placed for `recorder` can take and stay inside the visible area with its margins;
// none without a screen.
std::optional<QSize> room(const QRect& recorder, const ScreenLayout& layout);

}  // namespace ToastPlacement
