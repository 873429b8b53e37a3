#pragma once

#include "platform/update/UpdateUserDriver.h"

#include <QCoroTimer>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The updater's windows for tests of the updater: each window shown becomes a line of `events`, the
// questions get the answers the test set (or wait until it sets one), and the test may cancel a
// check or a download as a user would.
class RecordingUpdateDriver final : public UpdateUserDriver {
public:
    using Found = UpdateUserDriver::FoundChoice;
    using Ready = UpdateUserDriver::ReadyChoice;

    // "checking", "found 2 (can install)", "found 2 (download page)", "downloading 2", "ready 2",
    // "up to date 1.0", "failed: <cause>", "dismissed".
    QStringList events;
    std::vector<qint64> progress;
    // The answers; an empty one keeps the question open until the test sets it.
    std::optional<Found> foundAnswer = Found::downloadAndInstall;
    std::optional<Ready> readyAnswer = Ready::installOnQuit;
    bool cancelWhileChecking = false;
    bool cancelAtFirstProgress = false;
    // What the last failure offered to open: the release's download page, or nothing.
    std::function<void()> openPageAfterFailure;

    void showChecking(std::function<void()> cancel) override {
        events << QStringLiteral("checking");
        if (cancelWhileChecking) {
            cancel();
        }
    }
    QCoro::Task<Found> askUpdateFound(UpdateItem item, QString, bool canInstall) override {
        events << QStringLiteral("found %1 (%2)")
                      .arg(item.version, canInstall ? QStringLiteral("can install") : QStringLiteral("download page"));
        while (!foundAnswer) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        co_return *foundAnswer;
    }
    void showDownloading(const UpdateItem& item, std::function<void()> cancel) override {
        events << QStringLiteral("downloading %1").arg(item.version);
        m_cancelDownload = std::move(cancel);
    }
    void showDownloadProgress(qint64 received, qint64) override {
        progress.push_back(received);
        if (cancelAtFirstProgress && m_cancelDownload) {
            std::exchange(m_cancelDownload, nullptr)();
        }
    }
    QCoro::Task<Ready> askReadyToInstall(UpdateItem item) override {
        events << QStringLiteral("ready %1").arg(item.version);
        while (!readyAnswer) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        co_return *readyAnswer;
    }
    void showUpToDate(const QString& currentVersion) override {
        events << QStringLiteral("up to date %1").arg(currentVersion);
    }
    void showFailed(const QString& cause, std::function<void()> openDownloadPage) override {
        events << QStringLiteral("failed: ") + cause;
        openPageAfterFailure = std::move(openDownloadPage);
    }
    void dismiss() override { events << QStringLiteral("dismissed"); }

private:
    std::function<void()> m_cancelDownload;
};
