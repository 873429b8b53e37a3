#pragma once

#include "platform/base/AppRelauncher.h"
#include "platform/base/CancellationToken.h"
#include "platform/base/Clock.h"
#include "platform/base/Result.h"
#include "platform/update/ManagedCopy.h"
#include "platform/update/UpdateError.h"
#include "platform/update/UpdateFeed.h"
#include "platform/update/UpdateFramework.h"
#include "platform/update/UpdateItem.h"

#include <QCoroTask>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class UpdateUserDriver;
class UserDefaults;

// The updater over a signed update feed (README, "Updates"). Checks read the feed (UpdateFeed); a check
// the user started shows the driver's windows and, in a managed copy (ManagedCopy) of a build that has
// the update key, downloads the newest release into the cache, verifies its Ed25519 signature over the
// whole file, unpacks it beside the running version and installs it at once with a relaunch or when
// Quelvox quits. Anywhere else the user is sent to the release's download page and nothing is
// downloaded or run. A silent check runs a minute after start when the last completed check is a day
// old, and a day after every completed check: one single-shot timer, nothing ticks in between.
// Main thread only.
class FeedUpdateFramework final : public UpdateFramework {
    Q_OBJECT

public:
    // The setting that holds the feed's address; its registered default is the build's feed.
    static inline const QString kFeedUrlKey = QStringLiteral("UpdateFeedURL");
    // When the last check completed, found something or not.
    static inline const QString kLastCheckDateKey = QStringLiteral("UpdateLastCheckDate");
    static constexpr qint64 kMaximumFeedBytes = 1024 * 1024;
    // The scheduled silent check: this long after start at the earliest, then this often.
    static constexpr double kFirstCheckDelaySeconds = 60.0;
    static constexpr double kCheckIntervalSeconds = 24.0 * 60 * 60;

    struct Environment {
        QNetworkAccessManager* network = nullptr;
        Clock* clock = nullptr;
        UpdateUserDriver* driver = nullptr;
        QByteArray publicKey;           // raw 32 bytes; empty: this build never installs an update
        QString currentVersion;         // the build number
        QString currentDisplayVersion;  // "1.4.2 (58)", as the updater's windows name this copy
        QString architecture;
        QString executablePath;  // where the running program is (a managed copy's or not)
        QString cacheFolder;     // where archives download to
        QSslConfiguration tls;   // the certificates trusted
        std::function<Result<void, AppRelauncher::Error>(const QString& program)> launch;  // starts the new version
        std::function<void()> quit;
        // Opens a release's page in the desktop's browser; empty: Qt's own opening, which tells no one
        // when no browser opens it.
        std::function<void(const QUrl& page)> openPage;

        // The running program's own, over `network` and the windows of `driver`.
        static Environment standard(QNetworkAccessManager& network, UpdateUserDriver& driver);
    };

    FeedUpdateFramework(UserDefaults& defaults, Environment environment, QObject* parent = nullptr);
    ~FeedUpdateFramework() override;

    // Registers the build's feed as the default of the setting.
    static void registerDefaults(UserDefaults& defaults);

    void start(UpdaterDelegate& delegate) override;
    bool hasFeed() const override;
    CopyOrigin::Kind origin() const override;
    bool canCheckForUpdates() const override;
    void checkForUpdates() override;
    void checkForUpdateInformation() override;

    // The feed's address: the setting's, when it is an https address.
    QUrl feedUrl() const;
    // Whether a silent check is scheduled.
    bool isCheckScheduled() const { return m_scheduledCheck.isPending(); }
    // The version staged to be installed at quit, if any.
    std::optional<UpdateItem> pendingUpdate() const;
    // Installs a staged update now (the application is quitting); true when there was one.
    bool installPendingUpdate();

private:
    struct Pending {
        UpdateItem item;
        ManagedCopy copy;
        bool installed = false;
    };
    using FeedReading = Result<UpdateFeed::Contents, UpdateError>;

    void setBusy(bool busy);
    void scheduleNextCheck();
    void recordCompletedCheck();
    // Where this copy would install an update, or why it cannot.
    Result<ManagedCopy, QString> installTarget() const;

    QCoro::Task<> silentCheck();
    QCoro::Task<> interactiveSession();
    QCoro::Task<FeedReading> readFeed(CancellationToken token);
    QCoro::Task<Result<void, UpdateError>> downloadAndStage(const UpdateItem& item, const ManagedCopy& copy,
                                                            CancellationToken token);
    void installNowAndRelaunch();
    // Ends the activity; with `showWindow` the failure is shown, and `openDownloadPage` (when set) is offered
    // beside it as the way to the release that could not be installed.
    void endWithError(const UpdateError& error, bool showWindow, std::function<void()> openDownloadPage = {});
    void openDownloadPage(const UpdateItem& item, const QUrl& feedLink);

    UserDefaults& m_defaults;
    Environment m_environment;
    UpdaterDelegate* m_delegate = nullptr;
    bool m_busy = false;
    ScheduledCall m_scheduledCheck;
    std::optional<Pending> m_pending;
};
