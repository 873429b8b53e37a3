#include "ui/main/MenuBarView.h"

#include "app/TranscriptionState.h"
#include "ui/main/MenuBarManager.h"
#include "updates/CheckForUpdatesAction.h"

#include <QCoreApplication>

MenuBarView::MenuBarView(MenuBarManager& manager, QWidget* parent)
    : QMenu(QStringLiteral("Quelvox"), parent),
      m_open(addAction(QStringLiteral("Open Quelvox"))),
      m_checkForUpdates(new CheckForUpdatesAction(this)) {
    connect(m_open, &QAction::triggered, &manager, &MenuBarManager::openMainWindow);
    // The same entry the hotkeys use: starts, finishes or cancels a dictation by the controller's state.
    m_toggleRecorder = addAction(QStringLiteral("Toggle Recorder"));
    connect(m_toggleRecorder, &QAction::triggered, this, [&manager] {
        if (TranscriptionState* state = manager.transcriptionState()) {
            state->handleToggleMiniRecorder();
        }
    });
    addAction(m_checkForUpdates);
    addSeparator();
    m_quit = addAction(QStringLiteral("Quit Quelvox"));
    connect(m_quit, &QAction::triggered, this, [] { QCoreApplication::quit(); });
}
