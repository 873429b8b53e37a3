#include "indicators/AppToastPresenter.h"

#include "indicators/AppToast.h"

void AppToastPresenter::show(const QString& message, NotificationType type, double durationSeconds) {
    AppToast::show(message, type, durationSeconds);
}
