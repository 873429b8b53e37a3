#pragma once

#include <QPushButton>

class AppUpdaterController;

// The "Check for Updates..." button of the settings' Software Updates section: it asks the updater for a
// check and is enabled while the updater can start one. It follows the updater's word whenever that
// changes and reads it afresh each time it shows, so nothing polls the updater while the button is up
// and it is enabled again the moment the updater is free.
class CheckForUpdatesView : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    explicit CheckForUpdatesView(QWidget* parent = nullptr);
    explicit CheckForUpdatesView(AppUpdaterController& updater, QWidget* parent = nullptr);

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }

Q_SIGNALS:
    void canCheckForUpdatesChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppUpdaterController& m_updater;
    bool m_canCheckForUpdates = false;
};
