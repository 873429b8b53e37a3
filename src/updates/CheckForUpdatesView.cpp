#include "updates/CheckForUpdatesView.h"

#include "updates/AppUpdaterController.h"

CheckForUpdatesView::CheckForUpdatesView(QWidget* parent)
    : CheckForUpdatesView(AppUpdaterController::shared(), Clock::system(), parent) {}

CheckForUpdatesView::CheckForUpdatesView(AppUpdaterController& updater, Clock& clock, QWidget* parent)
    : QPushButton(QStringLiteral("Check for Updates..."), parent), m_updater(updater), m_clock(clock) {
    setEnabled(false);
    connect(this, &QPushButton::clicked, &m_updater, &AppUpdaterController::checkForUpdates);
}

CheckForUpdatesView::~CheckForUpdatesView() {
    m_nextTick.cancel();
}

void CheckForUpdatesView::refresh() {
    const bool can = m_updater.canCheckForUpdates();
    setEnabled(can);
    if (can != m_canCheckForUpdates) {
        m_canCheckForUpdates = can;
        Q_EMIT canCheckForUpdatesChanged();
    }
}

void CheckForUpdatesView::tick() {
    refresh();
    m_nextTick = m_clock.schedule(Clock::seconds(kRefreshSeconds), this, [this] { tick(); });
}

void CheckForUpdatesView::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    m_nextTick.cancel();
    tick();
}

void CheckForUpdatesView::hideEvent(QHideEvent* event) {
    QPushButton::hideEvent(event);
    // Nothing reads the flag while the button cannot be seen.
    m_nextTick.cancel();
}
