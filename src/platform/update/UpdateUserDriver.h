#pragma once

#include "platform/update/UpdateItem.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// The updater's windows during a check the user started. One window shows at a time; each show
// replaces the one before. Main thread only.
class UpdateUserDriver {
public:
    enum class FoundChoice { downloadAndInstall, openDownloadPage, notNow };
    enum class ReadyChoice { installAndRelaunch, installOnQuit };

    virtual ~UpdateUserDriver() = default;

    // While the feed is read; `cancel` runs when the user cancels.
    virtual void showChecking(std::function<void()> cancel) = 0;
    // The newer release and what is new in it. With `canInstall` the user may download and install it;
    // without, the choice is the download page.
    virtual QCoro::Task<FoundChoice> askUpdateFound(UpdateItem item, QString currentVersion, bool canInstall) = 0;
    // While the archive downloads, verifies and unpacks; `cancel` runs when the user cancels.
    virtual void showDownloading(const UpdateItem& item, std::function<void()> cancel) = 0;
    // Bytes received of the archive's total.
    virtual void showDownloadProgress(qint64 received, qint64 total) = 0;
    // The update is ready: install it now (and relaunch), or when the application quits.
    virtual QCoro::Task<ReadyChoice> askReadyToInstall(UpdateItem item) = 0;
    virtual void showUpToDate(const QString& currentVersion) = 0;
    // What went wrong. `openDownloadPage`, when set, opens the page of the release that could not be
    // installed: the window offers it as the way on.
    virtual void showFailed(const QString& cause, std::function<void()> openDownloadPage) = 0;
    // Closes whatever window shows.
    virtual void dismiss() = 0;
};
