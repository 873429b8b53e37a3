#pragma once

#include <QMenu>

class MenuBarManager;
class QAction;

// The tray menu: open the window, start or stop a dictation, check for updates, quit.
class MenuBarView : public QMenu {
    Q_OBJECT

public:
    explicit MenuBarView(MenuBarManager& manager, QWidget* parent = nullptr);

    QAction* openAction() const { return m_open; }
    QAction* toggleRecorderAction() const { return m_toggleRecorder; }
    QAction* checkForUpdatesAction() const { return m_checkForUpdates; }
    QAction* quitAction() const { return m_quit; }

private:
    QAction* m_open;
    QAction* m_toggleRecorder;
    QAction* m_checkForUpdates;
    QAction* m_quit;
};
