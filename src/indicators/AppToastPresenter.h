#pragma once

#include "audio/ToastPresenter.h"

// The toasts other subsystems raise, shown as AppToast panels.
class AppToastPresenter final : public ToastPresenter {
public:
    void show(const QString& message, NotificationType type, double durationSeconds) override;
};
