#include "updates/UpdateDialogs.h"

#include "updates/UpdateWindow.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace {

// The answer a window ends with. The waiting coroutine resumes on a later turn of the loop, whatever
// becomes of the window meanwhile (it deletes itself once closed).
class WindowAnswer {
public:
    explicit WindowAnswer(QDialog* window) : m_window(window), m_result(std::make_shared<int>(0)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) {
        QObject::connect(
            m_window, &QDialog::finished, QCoreApplication::instance(),
            [result = m_result, waiter](int answer) {
                *result = answer;
                QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
            },
            Qt::SingleShotConnection);
    }
    int await_resume() const noexcept { return *m_result; }

private:
    QDialog* m_window;
    std::shared_ptr<int> m_result;
};

}  // namespace

UpdateDialogs::UpdateDialogs(QObject* parent) : QObject(parent) {}

UpdateDialogs::~UpdateDialogs() {
    dismiss();
}

UpdateWindow* UpdateDialogs::window() const {
    return m_window.data();
}

UpdateWindow* UpdateDialogs::replaceWindow() {
    dismiss();
    auto* window = new UpdateWindow;
    m_window = window;
    return window;
}

void UpdateDialogs::present(UpdateWindow* window) {
    window->adjustSize();
    window->show();
    // The window opens on its default button (what Return presses), not in the release notes above it.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isDefault()) {
            button->setFocus(Qt::OtherFocusReason);
        }
    }
    window->raise();
    window->activateWindow();
    Q_EMIT windowShown(window);
}

void UpdateDialogs::dismiss() {
    // Ending it answers any wait on the window before it goes.
    if (UpdateWindow* window = m_window.data()) {
        m_window = nullptr;
        window->done(replaced);
    }
}

void UpdateDialogs::showChecking(std::function<void()> cancel) {
    UpdateWindow* window = replaceWindow();
    window->setHeading(QStringLiteral("Checking for updates…"));
    window->setProgress(0, 0);
    window->addButton(QStringLiteral("Cancel"), cancelled);
    connect(window, &QDialog::finished, window, [cancel = std::move(cancel)](int result) {
        if (result == cancelled && cancel) {
            cancel();
        }
    });
    present(window);
}

QCoro::Task<UpdateUserDriver::FoundChoice> UpdateDialogs::askUpdateFound(UpdateItem item, QString currentVersion,
                                                                         bool canInstall) {
    UpdateWindow* window = replaceWindow();
    window->setHeading(QStringLiteral("A new version of Quelvox is available"));
    const QString offer =
        QStringLiteral("Quelvox %1 is available; you have %2.").arg(item.shownVersion(), currentVersion);
    window->setText(canInstall ? offer + QStringLiteral(" Would you like to download and install it now?")
                               : offer + QStringLiteral(" This copy of Quelvox cannot update itself: get the new "
                                                        "version from its download page."));
    window->setNotes(item.notes);
    window->addButton(QStringLiteral("Not Now"), notNow);
    if (canInstall) {
        window->addButton(QStringLiteral("Download and Install"), downloadAndInstall, true);
    } else {
        window->addButton(QStringLiteral("Open Download Page"), openDownloadPage, true);
    }
    present(window);
    const int answer = co_await WindowAnswer(window);
    switch (answer) {
    case downloadAndInstall:
        co_return FoundChoice::downloadAndInstall;
    case openDownloadPage:
        co_return FoundChoice::openDownloadPage;
    default:
        co_return FoundChoice::notNow;
    }
}

void UpdateDialogs::showDownloading(const UpdateItem& item, std::function<void()> cancel) {
    UpdateWindow* window = replaceWindow();
    window->setHeading(QStringLiteral("Downloading Quelvox %1…").arg(item.shownVersion()));
    window->setProgress(0, item.archiveLength);
    window->addButton(QStringLiteral("Cancel"), cancelled);
    connect(window, &QDialog::finished, window, [cancel = std::move(cancel)](int result) {
        if (result == cancelled && cancel) {
            cancel();
        }
    });
    present(window);
}

void UpdateDialogs::showDownloadProgress(qint64 received, qint64 total) {
    if (UpdateWindow* window = m_window.data()) {
        window->setProgress(received, total,
                            received >= total ? QStringLiteral("Checking and unpacking the update…") : QString());
    }
}

QCoro::Task<UpdateUserDriver::ReadyChoice> UpdateDialogs::askReadyToInstall(UpdateItem item) {
    UpdateWindow* window = replaceWindow();
    window->setHeading(QStringLiteral("Quelvox %1 is ready to install").arg(item.shownVersion()));
    window->setText(QStringLiteral("Install it and relaunch Quelvox now, or it installs the next time you quit Quelvox."));
    window->addButton(QStringLiteral("Install on Quit"), installOnQuit);
    window->addButton(QStringLiteral("Install and Relaunch"), installAndRelaunch, true);
    present(window);
    const int answer = co_await WindowAnswer(window);
    // Closing the window keeps the update for the quit.
    co_return answer == installAndRelaunch ? ReadyChoice::installAndRelaunch : ReadyChoice::installOnQuit;
}

void UpdateDialogs::showUpToDate(const QString& currentVersion) {
    UpdateWindow* window = replaceWindow();
    window->setHeading(QStringLiteral("You're up to date!"));
    window->setText(QStringLiteral("Quelvox %1 is the newest version available.").arg(currentVersion));
    window->addButton(QStringLiteral("OK"), notNow, true);
    present(window);
}

void UpdateDialogs::showFailed(const QString& cause, std::function<void()> openPage) {
    UpdateWindow* window = replaceWindow();
    window->setHeading(QStringLiteral("The update failed"));
    if (!openPage) {
        window->setText(cause);
        window->addButton(QStringLiteral("OK"), notNow, true);
        present(window);
        return;
    }
    // A release that could not be installed here is still on its page: the way on, and the reassurance
    // that the copy running was left alone.
    window->setText(cause + QStringLiteral("\n\nNothing was installed; this copy of Quelvox is unchanged. You can "
                                           "download the new version from its page instead."));
    window->addButton(QStringLiteral("OK"), notNow);
    window->addButton(QStringLiteral("Open Download Page"), openDownloadPage, true);
    connect(window, &QDialog::finished, window, [openPage = std::move(openPage)](int result) {
        if (result == openDownloadPage) {
            openPage();
        }
    });
    present(window);
}
