#include "indicators/CorrectionToast.h"

#include "indicators/CorrectionToastView.h"
#include "indicators/MiniRecorderPanel.h"
#include "indicators/PanelWindow.h"
#include "indicators/ToastFade.h"
#include "indicators/ToastPlacement.h"
#include "platform/base/Clock.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QPointer>

QUELVOX_LOGGING_CATEGORY(lcCorrectionToast, "CorrectionToast")

namespace {

struct CorrectionState {
    QPointer<PanelWindow> panel;
    QPointer<CorrectionToastView> view;
    std::function<void()> onAccept;
    std::function<void()> onDismiss;
    ScheduledCall dismissTask;
    Clock* clock = nullptr;
    UserDefaults* defaults = nullptr;
};

CorrectionState& correctionState() {
    static CorrectionState instance;
    return instance;
}

Clock& correctionClock() {
    return correctionState().clock ? *correctionState().clock : Clock::system();
}

UserDefaults& correctionSettings() {
    return correctionState().defaults ? *correctionState().defaults : UserDefaults::standard();
}

}  // namespace

void CorrectionToast::showApproval(const QString& message, std::function<void()> onAccept,
                                   std::function<void()> onDismiss) {
    dismiss();
    correctionState().onAccept = std::move(onAccept);
    correctionState().onDismiss = std::move(onDismiss);
    if (QGuiApplication::primaryScreen() == nullptr) {
        // Nowhere to ask: the question stays registered and is declined by the next dismiss(), at the
        // latest when the next dictation starts.
        qCInfo(lcCorrectionToast) << "no screen to ask on; the question waits to be declined";
        return;
    }
    qCInfo(lcCorrectionToast) << "asking about learned corrections:" << privateText(message);

    auto* panel = new PanelWindow(PanelWindow::Role::question);
    panel->setObjectName(QStringLiteral("correctionToast"));
    panel->setWindowTitle(QStringLiteral("Quelvox"));
    // As wide as the question needs (both words of a correction must show), within the screen.
    const ScreenLayout layout = ScreenLayout::current();
    const QRect recorder = MiniRecorderPanel::recorderRect(correctionSettings(), layout);
    const ScreenGeometry* screen = layout.firstIntersecting(recorder);
    if (screen == nullptr) {
        screen = layout.primaryOrFirst();
    }
    const int room = screen != nullptr ? screen->available.width() - 2 * ToastPlacement::kMargin : 0;
    const QSize size = CorrectionToastView::sizeFor(message, room > 0 ? room : CorrectionToastView::kMaxWidth);
    panel->setGeometry(panelFrame(correctionSettings(), layout, size));
    auto* view = new CorrectionToastView(message, panel);
    view->setGeometry(panel->rect());
    QPainterPath outline;
    const QRectF row = view->backgroundRect();
    outline.addRoundedRect(row, row.height() / 2, row.height() / 2);
    panel->setOutline(outline);
    QObject::connect(view, &CorrectionToastView::yesClicked, view, [] { accept(); });
    QObject::connect(view, &CorrectionToastView::noClicked, view, [] { dismiss(); });
    ToastFade::fadeIn(*panel, kFadeInMs);
    correctionState().panel = panel;
    correctionState().view = view;
    correctionState().dismissTask = correctionClock().schedule(Clock::seconds(kTimeoutSeconds), nullptr, [] { dismiss(); });
}

void CorrectionToast::accept() {
    correctionState().dismissTask.cancel();
    correctionState().dismissTask = {};
    std::function<void()> onAccept = std::move(correctionState().onAccept);
    correctionState().onAccept = nullptr;
    correctionState().onDismiss = nullptr;
    // The panel leaves the state before the callback runs: a callback that asks a new question must not
    // see its panel faded out with this one.
    PanelWindow* panel = takePanel();
    if (onAccept) {
        onAccept();
    }
    fadeOut(panel);
}

void CorrectionToast::dismiss() {
    correctionState().dismissTask.cancel();
    correctionState().dismissTask = {};
    // Both callbacks are cleared before either runs, so a callback that asks again starts clean.
    std::function<void()> onDismiss = std::move(correctionState().onDismiss);
    correctionState().onDismiss = nullptr;
    correctionState().onAccept = nullptr;
    PanelWindow* panel = takePanel();
    if (onDismiss) {
        onDismiss();
    }
    fadeOut(panel);
}

PanelWindow* CorrectionToast::takePanel() {
    PanelWindow* panel = correctionState().panel.data();
    correctionState().panel = nullptr;
    correctionState().view = nullptr;
    return panel;
}

void CorrectionToast::fadeOut(PanelWindow* panel) {
    if (panel != nullptr) {
        ToastFade::fadeOutAndClose(panel, kFadeOutMs);
    }
}

PanelWindow* CorrectionToast::panel() {
    return correctionState().panel.data();
}

CorrectionToastView* CorrectionToast::view() {
    return correctionState().view.data();
}

QRect CorrectionToast::panelFrame(const UserDefaults& correctionSettings, const ScreenLayout& layout, QSize size) {
    return ToastPlacement::frame(size, MiniRecorderPanel::recorderRect(correctionSettings, layout), layout);
}

void CorrectionToast::useClock(Clock* clock) {
    correctionState().clock = clock;
}

void CorrectionToast::useDefaults(UserDefaults* defaults) {
    correctionState().defaults = defaults;
}
