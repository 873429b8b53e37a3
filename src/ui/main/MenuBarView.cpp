#include "ui/main/MenuBarView.h"

#include "ui/main/MenuBarManager.h"
#include "updates/CheckForUpdatesAction.h"

#include <QCoreApplication>

MenuBarView::MenuBarView(MenuBarManager& manager, QWidget* parent)
    : QMenu(QStringLiteral("Quelvox"), parent),
      m_open(addAction(QStringLiteral("Open Quelvox"))),
      m_checkForUpdates(new CheckForUpdatesAction(this)) {
    connect(m_open, &QAction::triggered, &manager, &MenuBarManager::openMainWindow);
    addAction(m_checkForUpdates);
    addSeparator();
    m_quit = addAction(QStringLiteral("Quit Quelvox"));
    connect(m_quit, &QAction::triggered, this, [] { QCoreApplication::quit(); });
}
