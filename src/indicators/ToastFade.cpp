/*
 * Animates a panel's windowOpacity with Qt animations that are children of the panel and delete
 * themselves once stopped. That parentage is how the closing fade finds an opening one to stop.
 */
#include "indicators/ToastFade.h"

#include "indicators/PanelWindow.h"

#include <QPropertyAnimation>

namespace ToastFade {

void fadeIn(PanelWindow& panel, int durationMs) {
    panel.setWindowOpacity(0.0);
    panel.orderFront();
    auto* animation = new QPropertyAnimation(&panel, "windowOpacity", &panel);
    animation->setDuration(durationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void fadeOutAndClose(PanelWindow* panel, int durationMs) {
    // A fade-in still running would fight this one.
    for (QPropertyAnimation* running : panel->findChildren<QPropertyAnimation*>()) {
        running->stop();
    }
    auto* animation = new QPropertyAnimation(panel, "windowOpacity", panel);
    animation->setDuration(durationMs);
    // Starting from the current value avoids a jump: a fade-in stopped at 0.4 goes down from 0.4.
    animation->setStartValue(panel->windowOpacity());
    animation->setEndValue(0.0);
    QObject::connect(animation, &QAbstractAnimation::finished, panel, [panel] {
        // deleteLater rather than delete, because this runs inside a signal of the panel's own
        // child.
        panel->hide();
        panel->deleteLater();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace ToastFade
