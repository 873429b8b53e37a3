#pragma once

#include "indicators/ScreenLayout.h"

#include <QString>

#include <functional>

class Clock;
class CorrectionToastView;
class PanelWindow;
class UserDefaults;

// A short yes/no question in a small capsule above the floating recorder that does not take the focus
// from the application being typed in. Exactly one of its two actions runs for every question
// shown: "Yes" runs onAccept; "No", 30 s without an answer, a newer question or dismiss() run onDismiss.
// Shared state on the main thread, no instances.
class CorrectionToast {
public:
    static constexpr QSize kSize{320, 38};
    static constexpr double kTimeoutSeconds = 30;
    static constexpr int kFadeInMs = 250;
    static constexpr int kFadeOutMs = 200;

    CorrectionToast() = delete;

    // Declines an open question first, then asks this one.
    static void showApproval(const QString& message, std::function<void()> onAccept, std::function<void()> onDismiss);
    // Declines the open question (its onDismiss runs) and fades it out; safe when none is open.
    static void dismiss();

    // The question on screen and its content (tests).
    static PanelWindow* panel();
    static CorrectionToastView* view();
    // A question of `size` above the floating recorder's saved or default place, kept on screen like the
    // toast: below the recorder when there is no room above, and 8 inside the visible area.
    static QRect panelFrame(const UserDefaults& defaults, const ScreenLayout& layout = ScreenLayout::current(),
                            QSize size = kSize);

    static void useClock(Clock* clock);
    static void useDefaults(UserDefaults* defaults);

private:
    static void accept();
    static PanelWindow* takePanel();
    static void fadeOut(PanelWindow* panel);
};
