#pragma once

#include <QObject>

class QCoreApplication;

// Makes every request to quit end Quelvox: the menu's Quit, Ctrl+Q, a TERM from the session, a relaunch.
// Qt's quit() first asks each window to close and gives up when one refuses (a dialog that will not
// close, a sheet waiting for its work), which left Quelvox running with no way out but a kill. Nothing
// waits for a window at quitting: every change is saved when it is made.
class QuitGuard : public QObject {
    Q_OBJECT

public:
    explicit QuitGuard(QCoreApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoreApplication& m_application;
};
