#pragma once

#include "platform/update/UpdateUserDriver.h"

#include <QObject>
#include <QPointer>

class UpdateWindow;

// The updater's windows as Qt dialogs, one at a time: checking, the update found (with its notes),
// the download's progress, ready to install, up to date, and a failure with its cause. Each comes to
// the front when shown.
class UpdateDialogs : public QObject, public UpdateUserDriver {
    Q_OBJECT

public:
    // The results the windows end with; a window closed by the user is cancelled, one the next window
    // replaces is replaced.
    enum Answer {
        replaced = -1,
        cancelled = 0,
        notNow,
        downloadAndInstall,
        openDownloadPage,
        installAndRelaunch,
        installOnQuit
    };

    explicit UpdateDialogs(QObject* parent = nullptr);
    ~UpdateDialogs() override;

    void showChecking(std::function<void()> cancel) override;
    QCoro::Task<FoundChoice> askUpdateFound(UpdateItem item, QString currentVersion, bool canInstall) override;
    void showDownloading(const UpdateItem& item, std::function<void()> cancel) override;
    void showDownloadProgress(qint64 received, qint64 total) override;
    QCoro::Task<ReadyChoice> askReadyToInstall(UpdateItem item) override;
    void showUpToDate(const QString& currentVersion) override;
    void showFailed(const QString& cause, std::function<void()> openPage) override;
    void dismiss() override;

    // The window on screen, if any.
    UpdateWindow* window() const;

Q_SIGNALS:
    // A new window is on screen.
    void windowShown(UpdateWindow* window);

private:
    // Closes the window on screen (as replaced) and puts up a fresh one.
    UpdateWindow* replaceWindow();
    void present(UpdateWindow* window);

    QPointer<UpdateWindow> m_window;
};
