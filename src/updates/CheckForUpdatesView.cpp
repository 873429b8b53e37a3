#include "updates/CheckForUpdatesView.h"

#include "updates/AppUpdaterController.h"

CheckForUpdatesView::CheckForUpdatesView(QWidget* parent)
    : CheckForUpdatesView(AppUpdaterController::shared(), parent) {}

CheckForUpdatesView::CheckForUpdatesView(AppUpdaterController& updater, QWidget* parent)
    : QPushButton(QStringLiteral("Check for Updates..."), parent), m_updater(updater) {
    setEnabled(false);
    connect(this, &QPushButton::clicked, &m_updater, &AppUpdaterController::checkForUpdates);
    connect(&m_updater, &AppUpdaterController::canCheckForUpdatesChanged, this, [this] {
        // A hidden button learns the answer when it shows.
        if (isVisible()) {
            refresh();
        }
    });
}

void CheckForUpdatesView::refresh() {
    const bool can = m_updater.canCheckForUpdates();
    setEnabled(can);
    if (can != m_canCheckForUpdates) {
        m_canCheckForUpdates = can;
        Q_EMIT canCheckForUpdatesChanged();
    }
}

void CheckForUpdatesView::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    refresh();
}
