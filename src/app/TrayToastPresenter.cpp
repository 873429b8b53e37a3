#include "app/TrayToastPresenter.h"

#include <QSystemTrayIcon>

TrayToastPresenter::TrayToastPresenter(std::function<QSystemTrayIcon*()> tray) : m_tray(std::move(tray)) {}

void TrayToastPresenter::show(const QString& message, NotificationType type, double durationSeconds) {
    QSystemTrayIcon* tray = m_tray ? m_tray() : nullptr;
    if (tray == nullptr || !tray->isVisible() || !QSystemTrayIcon::supportsMessages()) {
        ToastPresenter::none().show(message, type, durationSeconds);
        return;
    }
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Information;
    if (type == NotificationType::warning) {
        icon = QSystemTrayIcon::Warning;
    } else if (type == NotificationType::error) {
        icon = QSystemTrayIcon::Critical;
    }
    tray->showMessage(QStringLiteral("Quelvox"), message, icon, static_cast<int>(durationSeconds * 1000));
}
