#pragma once

#include "platform/base/Clock.h"

#include <QPushButton>

class AppUpdaterController;

// The "Check for Updates..." button of the settings: it asks the updater for a check and is enabled
// while the updater can start one, which it reads when shown and every second while it stays shown.
class CheckForUpdatesView : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    // How often the shown button reads the updater's flag.
    static constexpr double kRefreshSeconds = 1.0;

    explicit CheckForUpdatesView(QWidget* parent = nullptr);
    CheckForUpdatesView(AppUpdaterController& updater, Clock& clock, QWidget* parent = nullptr);
    ~CheckForUpdatesView() override;

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }

Q_SIGNALS:
    void canCheckForUpdatesChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void tick();

    AppUpdaterController& m_updater;
    Clock& m_clock;
    bool m_canCheckForUpdates = false;
    ScheduledCall m_nextTick;
};
