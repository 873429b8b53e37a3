#include "indicators/AppToast.h"

#include "indicators/AppToastView.h"
#include "indicators/MiniRecorderPanel.h"
#include "indicators/PanelWindow.h"
#include "indicators/ToastFade.h"
#include "indicators/ToastPlacement.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"

#include <QPainterPath>

QUELVOX_LOGGING_CATEGORY(lcAppToast, "AppToast")

namespace {

struct State {
    // Turns null by itself when the panel is destroyed, so dismiss() and panel() never follow a
    // dangling pointer.
    QPointer<PanelWindow> panel;
    ScheduledCall dismissTask;
    Clock* clock = nullptr;
    UserDefaults* defaults = nullptr;
};

State& state() {
    static State instance;
    return instance;
}

Clock& timerClock() {
    return state().clock ? *state().clock : Clock::system();
}

UserDefaults& settings() {
    return state().defaults ? *state().defaults : UserDefaults::standard();
}

}  // namespace

void AppToast::show(const QString& message, NotificationType type, double duration) {
    qCInfo(lcAppToast).noquote() << "showing a" << notificationTypeName(type) << "toast for" << duration
                                 << "s:" << privateText(message);
    // Has to come before the new panel is stored: that assignment overwrites the only pointer kept
    // here to the old one, which would then never be faded out.
    dismiss();

    auto* panel = new PanelWindow(PanelWindow::Role::toast);
    panel->setObjectName(QStringLiteral("appToast"));
    panel->setWindowTitle(QStringLiteral("Quelvox"));
    // The window reaches past the toast's place by the shadow's margin, where its soft shadow fades out.
    constexpr int margin = AppToastView::kShadowMargin;
    // With the margin of 16, a place of 420 × 48 gives a window of 452 × 80.
    panel->setGeometry(toastFrame(message, settings()).adjusted(-margin, -margin, margin, margin));
    auto* view = new AppToastView(message, type, panel);
    // The view takes its final size before backgroundRect() is read for the outline, as that
    // rectangle is worked out from the view's size.
    view->setGeometry(panel->rect());
    QPainterPath outline;
    outline.addRoundedRect(view->backgroundRect(), AppToastView::kCornerRadius, AppToastView::kCornerRadius);
    panel->setOutline(outline);
    ToastFade::fadeIn(*panel, kFadeInMs);
    state().panel = panel;

    // Cancelled by every later show or dismiss, so a superseded timer never closes a newer toast.
    state().dismissTask = timerClock().schedule(Clock::seconds(duration), nullptr, [] { dismiss(); });
}

void AppToast::dismiss() {
    state().dismissTask.cancel();
    state().dismissTask = {};
    // Out of the state first: a toast shown meanwhile is a new one, and this one finishes fading alone.
    PanelWindow* panel = state().panel.data();
    state().panel = nullptr;
    if (panel != nullptr) {
        ToastFade::fadeOutAndClose(panel, kFadeOutMs);
    }
}

PanelWindow* AppToast::panel() {
    return state().panel.data();
}

QRect AppToast::toastFrame(const QString& message, const UserDefaults& settings, const ScreenLayout& layout) {
    const QRect recorder = MiniRecorderPanel::recorderRect(settings, layout);
    return ToastPlacement::frame(AppToastView::placeSize(message, ToastPlacement::room(recorder, layout)), recorder,
                                 layout);
}

// Applies to timers scheduled from now on; a toast already showing keeps the timer it has.
void AppToast::useClock(Clock* clock) {
    state().clock = clock;
}

void AppToast::useDefaults(UserDefaults* defaults) {
    state().defaults = defaults;
}
