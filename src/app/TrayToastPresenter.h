#pragma once

#include "audio/ToastPresenter.h"

#include <functional>

class QSystemTrayIcon;

// Toasts as the tray's message balloons until the floating toast panel exists. Where the desktop has
// no tray or no balloons, the toast is logged (kind and length only) and nothing is shown.
class TrayToastPresenter final : public ToastPresenter {
public:
    explicit TrayToastPresenter(std::function<QSystemTrayIcon*()> tray);

    void show(const QString& message, NotificationType type, double durationSeconds) override;

private:
    std::function<QSystemTrayIcon*()> m_tray;
};
