#pragma once

#include "core/NotificationType.h"
#include "indicators/ScreenLayout.h"

#include <QPointer>
#include <QString>

class Clock;
class PanelWindow;
class UserDefaults;

// A short message in a small dark panel just above the floating recorder, for a few seconds, that
// neither takes the focus nor catches the mouse: clicks reach the window beneath. The panel is as tall as
// its whole message needs. At most one is on screen; a new one replaces it. Shared state on the main
// thread, no instances.
class AppToast {
public:
    static constexpr int kFadeInMs = 250;
    static constexpr int kFadeOutMs = 200;

    AppToast() = delete;

    // Replaces any toast shown and closes this one after `duration` seconds.
    static void show(const QString& message, NotificationType type, double duration);
    // Closes the toast at once (fading out) and cancels its timer; nothing when none is shown.
    static void dismiss();

    // The toast on screen, if any (tests).
    static PanelWindow* panel();
    // Where the toast of `message` goes, from the floating recorder's saved or default place: as large as
    // its whole message needs, within the screen.
    static QRect toastFrame(const QString& message, const UserDefaults& defaults,
                            const ScreenLayout& layout = ScreenLayout::current());

    // What the toasts read: the app's clock and settings unless a test swaps them (null restores).
    static void useClock(Clock* clock);
    static void useDefaults(UserDefaults* defaults);
};
