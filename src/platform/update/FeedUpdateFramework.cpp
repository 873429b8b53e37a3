/*
 * Runs the update cycle over a feed: it reads the feed on a timer or at the user's request and, in
 * a copy that can replace itself, downloads, verifies, stages and activates a release. start
 * supplies the delegate and arms the timer; both kinds of check then take the m_busy flag, go
 * through readFeed and give the flag back when they end. A staged release waits in m_pending until
 * installPendingUpdate activates it, at quit or just before a relaunch. The two check coroutines
 * hold a QPointer to the framework and test it after each wait, because it may be destroyed
 * meanwhile.
 */
#include "platform/update/FeedUpdateFramework.h"

#include "platform/base/BundleInfo.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "platform/update/UpdateSignature.h"
#include "platform/update/UpdateTransfer.h"
#include "platform/update/UpdateUserDriver.h"
#include "platform/update/UpdaterDelegate.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

QUELVOX_LOGGING_CATEGORY(lcFeedUpdater, "UpdateFramework")

namespace {

// This kind makes endWithError dismiss the window instead of showing a failure. downloadAndStage
// also returns it when the framework is gone.
UpdateError cancelled() {
    return UpdateError{UpdateError::Kind::cancelled, QStringLiteral("The update was canceled.")};
}

}  // namespace

// The network and the driver are kept as plain pointers, so both must outlive the framework.
// `openPage` stays empty, which sends openDownloadPage to QDesktopServices.
FeedUpdateFramework::Environment FeedUpdateFramework::Environment::standard(QNetworkAccessManager& network,
                                                                            UpdateUserDriver& driver) {
    const BundleInfo& bundle = BundleInfo::main();
    Environment environment;
    environment.network = &network;
    environment.clock = &Clock::system();
    environment.driver = &driver;
    environment.publicKey = UpdateSignature::publicKeyFromBase64(bundle.updatePublicKey);
    environment.currentVersion = bundle.buildNumber.value_or(QStringLiteral("0"));
    environment.currentDisplayVersion = UpdateItem::shownVersionOf(
        bundle.shortVersion.value_or(environment.currentVersion), environment.currentVersion);
    environment.architecture = UpdateFeed::machineArchitecture();
    // A link the kernel keeps to the running program; ManagedCopy::locate and CopyOrigin::of each
    // resolve it to the real path.
    environment.executablePath = QStringLiteral("/proc/self/exe");
    environment.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                              QStringLiteral("/com.quelvox.app/updates");
    environment.tls = QSslConfiguration::defaultConfiguration();
    environment.launch = &AppRelauncher::startSuccessor;
    environment.quit = [] { QCoreApplication::quit(); };
    return environment;
}

FeedUpdateFramework::FeedUpdateFramework(UserDefaults& defaults, Environment environment, QObject* parent)
    : UpdateFramework(parent), m_defaults(defaults), m_environment(std::move(environment)) {}

FeedUpdateFramework::~FeedUpdateFramework() {
    m_scheduledCheck.cancel();
}

void FeedUpdateFramework::registerDefaults(UserDefaults& defaults) {
    defaults.registerDefaults({{kFeedUrlKey, BundleInfo::main().updateFeedUrl}});
}

// Must come before any check: both check methods and scheduleNextCheck do nothing while the
// delegate is null. The setting is observed even when there is no feed yet, so an address entered
// later arms the timer without a restart.
void FeedUpdateFramework::start(UpdaterDelegate& delegate) {
    m_delegate = &delegate;
    m_defaults.observe(kFeedUrlKey, this, [this] {
        Q_EMIT canCheckForUpdatesChanged();
        scheduleNextCheck();
    });
    // Connected at start, before the shell's own quit handling, which ends the process.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { installPendingUpdate(); });
    if (!hasFeed()) {
        qCInfo(lcFeedUpdater) << "updater started without an update feed: no checks";
        return;
    }
    qCInfo(lcFeedUpdater).noquote() << "updater started with the feed" << feedUrl().toString();
    scheduleNextCheck();
}

// An address that is malformed, not https or without a host comes back as an empty URL, which the
// rest of the class takes as "no feed".
QUrl FeedUpdateFramework::feedUrl() const {
    const QUrl url(m_defaults.string(kFeedUrlKey), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() ? url : QUrl();
}

bool FeedUpdateFramework::hasFeed() const {
    return !feedUrl().isEmpty();
}

CopyOrigin::Kind FeedUpdateFramework::origin() const {
    return CopyOrigin::of(m_environment.executablePath);
}

bool FeedUpdateFramework::canCheckForUpdates() const {
    return hasFeed() && !m_busy;
}

std::optional<UpdateItem> FeedUpdateFramework::pendingUpdate() const {
    return m_pending ? std::optional<UpdateItem>(m_pending->item) : std::nullopt;
}

// Signals only a real change of the flag. A changed feed address emits the same signal from its
// observer, since canCheckForUpdates depends on both.
void FeedUpdateFramework::setBusy(bool busy) {
    if (busy != m_busy) {
        m_busy = busy;
        Q_EMIT canCheckForUpdatesChanged();
    }
}

// Cancels the earlier call first, so at most one is waiting however often this runs: at start,
// after a changed address and after a completed check.
void FeedUpdateFramework::scheduleNextCheck() {
    m_scheduledCheck.cancel();
    if (!hasFeed() || m_delegate == nullptr) {
        return;
    }
    Clock& clock = *m_environment.clock;
    const Clock::Duration interval = Clock::seconds(kCheckIntervalSeconds);
    Clock::Duration delay = Clock::seconds(kFirstCheckDelaySeconds);
    // With no recorded check, or one 25 hours old, the delay stays at 60 seconds. A check 5 hours
    // ago leaves 86400 - 18000 = 68400 seconds, or 19 hours.
    if (const std::optional<QDateTime> last = m_defaults.date(kLastCheckDateKey)) {
        const Clock::Duration since = std::chrono::milliseconds(last->msecsTo(clock.wallNow()));
        // A last check "in the future" (the clock was set back) waits one interval, no more.
        if (since >= Clock::Duration::zero() && since < interval) {
            // The first-check delay is a floor: with 10 seconds of the interval left, the wait is
            // still 60.
            delay = std::max(delay, interval - since);
        } else if (since < Clock::Duration::zero()) {
            delay = interval;
        }
    }
    m_scheduledCheck = clock.schedule(delay, this, [this] {
        if (canCheckForUpdates()) {
            checkForUpdateInformation();
        }
        // Busy: the session under way records its check, which schedules the next one.
    });
}

// The date is written first because scheduleNextCheck reads it back: the time since is then about
// zero and the next check falls a whole interval later. Both checks call this only after the feed
// was read, so a failed read leaves the old date.
void FeedUpdateFramework::recordCompletedCheck() {
    m_defaults.setDate(kLastCheckDateKey, m_environment.clock->wallNow());
    scheduleNextCheck();
}

// Without a key no archive could be verified, so such a build is answered like a copy that cannot
// be replaced, and the session offers the download page.
Result<ManagedCopy, QString> FeedUpdateFramework::installTarget() const {
    if (m_environment.publicKey.isEmpty()) {
        return QStringLiteral("this build has no key to check updates with");
    }
    return ManagedCopy::locate(m_environment.executablePath);
}

void FeedUpdateFramework::checkForUpdateInformation() {
    if (!canCheckForUpdates() || m_delegate == nullptr) {
        qCInfo(lcFeedUpdater) << "silent check not started:" << (hasFeed() ? "the updater is busy" : "no feed");
        return;
    }
    // The flag is taken before the coroutine starts, since a QCoro task runs at once up to its
    // first wait. The returned task is dropped on purpose: the coroutine goes on without it and
    // reports through the delegate.
    setBusy(true);
    silentCheck();
}

void FeedUpdateFramework::checkForUpdates() {
    // A session that waits for an answer in one of the driver's windows is still busy, so a second
    // request is refused here instead of opening more windows.
    if (!canCheckForUpdates() || m_delegate == nullptr) {
        qCInfo(lcFeedUpdater) << "check not started:" << (hasFeed() ? "the updater is busy" : "no feed");
        return;
    }
    setBusy(true);
    interactiveSession();
}

// Reads the feed into memory and parses it for this version and architecture. The buffer, the
// transfer and the request live in the coroutine's frame and so last through the wait. A transfer
// error is passed on unchanged, which keeps a cancellation recognisable to endWithError; a parse
// error becomes one of kind `feed`.
QCoro::Task<FeedUpdateFramework::FeedReading> FeedUpdateFramework::readFeed(CancellationToken token) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    UpdateTransfer transfer(*m_environment.network, *m_environment.clock, m_environment.tls);
    UpdateTransfer::Request request;
    request.url = feedUrl();
    // Narrower than for the archive, whose bytes are checked against its signature whichever host
    // they came from.
    request.redirects = UpdateTransfer::Redirects::sameOrigin;
    request.maximumBytes = kMaximumFeedBytes;
    request.subject = QStringLiteral("The update feed");
    request.sizeError = UpdateError::Kind::feed;
    // Every awaited task is named first: GCC 12 mishandles temporaries inside a co_await expression.
    QCoro::Task<UpdateTransfer::Outcome> reading = transfer.run(request, buffer, token);
    const UpdateTransfer::Outcome outcome = co_await std::move(reading);
    if (!outcome) {
        co_return outcome.error();
    }
    const auto contents = UpdateFeed::read(buffer.data(), m_environment.currentVersion, m_environment.architecture);
    if (!contents) {
        co_return UpdateError{UpdateError::Kind::feed,
                              QStringLiteral("The update feed cannot be read: ") + contents.error()};
    }
    for (const QString& skipped : contents.value().skipped) {
        qCInfo(lcFeedUpdater).noquote() << "skipping" << skipped;
    }
    co_return contents.value();
}

// Shows no window: the outcome goes to the delegate alone, and a release that is found is
// announced but not downloaded. The token it passes is held by no one else, so nothing here
// cancels the read.
QCoro::Task<> FeedUpdateFramework::silentCheck() {
    QPointer<FeedUpdateFramework> self(this);
    QCoro::Task<FeedReading> task = readFeed(CancellationToken());
    const FeedReading reading = co_await std::move(task);
    if (!self) {
        co_return;
    }
    if (!reading) {
        endWithError(reading.error(), false);
        co_return;
    }
    recordCompletedCheck();
    if (const std::optional<UpdateItem>& newest = reading.value().newest) {
        qCInfo(lcFeedUpdater).noquote() << "found version" << newest->displayVersion << "(" + newest->version + ")";
        m_delegate->didFindValidUpdate(*newest);
    } else {
        m_delegate->didNotFindUpdate();
    }
    // Released only after the delegate was told, so a check requested from inside that callback is
    // refused.
    setBusy(false);
}

// Leads the user from the check to the installation and holds m_busy until the last question is
// answered. Each early end gives the flag back, directly or through endWithError; only a destroyed
// framework skips that.
QCoro::Task<> FeedUpdateFramework::interactiveSession() {
    QPointer<FeedUpdateFramework> self(this);
    UpdateUserDriver& driver = *m_environment.driver;
    CancellationToken checking;
    // The window's cancel action and readFeed each hold a copy of the token, so cancelling relies
    // on copies sharing one state.
    driver.showChecking([checking]() mutable { checking.cancel(); });
    QCoro::Task<FeedReading> task = readFeed(checking);
    const FeedReading reading = co_await std::move(task);
    if (!self) {
        co_return;
    }
    if (!reading) {
        endWithError(reading.error(), true);
        co_return;
    }
    recordCompletedCheck();
    if (!reading.value().newest) {
        m_delegate->didNotFindUpdate();
        driver.showUpToDate(m_environment.currentDisplayVersion);
        setBusy(false);
        co_return;
    }
    const UpdateItem item = *reading.value().newest;
    qCInfo(lcFeedUpdater).noquote() << "found version" << item.displayVersion << "(" + item.version + ")";
    m_delegate->didFindValidUpdate(item);
    // Settled before the user is asked, because the driver is told whether this copy can install
    // the release itself.
    const Result<ManagedCopy, QString> target = installTarget();
    if (!target) {
        qCInfo(lcFeedUpdater).noquote() << "this copy cannot update itself (" + target.error() +
                                               "): offering the download page";
    }

    // A release staged earlier and not yet installed goes straight to the last question. With 58
    // staged and 58 in the feed nothing is downloaded again; with 59 in the feed the user is asked
    // anew and 59 is fetched.
    const bool alreadyStaged = target && m_pending && !m_pending->installed && m_pending->item.version == item.version;
    if (!alreadyStaged) {
        QCoro::Task<UpdateUserDriver::FoundChoice> asking =
            driver.askUpdateFound(item, m_environment.currentDisplayVersion, target.ok());
        const UpdateUserDriver::FoundChoice choice = co_await std::move(asking);
        if (!self) {
            co_return;
        }
        if (choice == UpdateUserDriver::FoundChoice::notNow) {
            setBusy(false);
            co_return;
        }
        // Without a target each answer but "not now" leads to the page. This also guards the
        // `target.value()` calls below.
        if (choice == UpdateUserDriver::FoundChoice::openDownloadPage || !target) {
            openDownloadPage(item, reading.value().link);
            setBusy(false);
            co_return;
        }
        CancellationToken downloading;
        driver.showDownloading(item, [downloading]() mutable { downloading.cancel(); });
        // The item and the copy are passed by reference. Both live in this coroutine's frame,
        // which stays until the awaited task has finished.
        QCoro::Task<Result<void, UpdateError>> staging = downloadAndStage(item, target.value(), downloading);
        const Result<void, UpdateError> staged = co_await std::move(staging);
        if (!self) {
            co_return;
        }
        if (!staged) {
            // Nothing was installed; the release's page still offers it, for the user to install by hand.
            std::function<void()> openPage;
            if (!item.link.isEmpty() || !reading.value().link.isEmpty()) {
                // The failure window may keep this callback longer than the session or the
                // framework lasts, hence the copies and the guarded pointer. With no link at all
                // the callback stays empty and no page is offered.
                openPage = [self, item, link = reading.value().link] {
                    if (self) {
                        self->openDownloadPage(item, link);
                    }
                };
            }
            endWithError(staged.error(), true, std::move(openPage));
            co_return;
        }
        // Set only once staging succeeded, so a failed download leaves an older staged release
        // waiting, while a good one takes its place.
        m_pending = Pending{item, target.value(), false};
    }

    QCoro::Task<UpdateUserDriver::ReadyChoice> asking = driver.askReadyToInstall(item);
    const UpdateUserDriver::ReadyChoice ready = co_await std::move(asking);
    if (!self) {
        co_return;
    }
    // The session is over whichever answer came, so new checks are allowed while the staged
    // release waits for the quit.
    setBusy(false);
    if (ready == UpdateUserDriver::ReadyChoice::installAndRelaunch) {
        installNowAndRelaunch();
        co_return;
    }
    qCInfo(lcFeedUpdater).noquote() << "version" << item.version << "installs when Quelvox quits";
    // The delegate gets a way to install sooner. If it is not used, the aboutToQuit handler
    // connected in start activates the release.
    m_delegate->willInstallUpdateOnQuit(item, [self] {
        if (self) {
            self->installNowAndRelaunch();
        }
    });
}

// Works in a fixed order: download into a partial file, flush, verify the signature, unpack.
// Verifying and unpacking run on worker threads with their own copies of what they need, so they
// do not reach into the framework, while this coroutine keeps the file open for them.
QCoro::Task<Result<void, UpdateError>> FeedUpdateFramework::downloadAndStage(const UpdateItem& item,
                                                                             const ManagedCopy& copy,
                                                                             CancellationToken token) {
    QPointer<FeedUpdateFramework> self(this);
    if (!QDir().mkpath(m_environment.cacheFolder)) {
        co_return UpdateError{UpdateError::Kind::install,
                              QStringLiteral("The folder %1 cannot be created.").arg(m_environment.cacheFolder)};
    }
    // Applied to a folder that already existed as well: with owner-only access, other users cannot
    // reach the archive while it is being written and checked.
    QFile::setPermissions(m_environment.cacheFolder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile part(QDir(m_environment.cacheFolder).filePath(QStringLiteral("quelvox-%1.zip.part").arg(item.version)));
    // Whatever happens below, the partial file does not stay.
    const auto cleanup = qScopeGuard([&part] {
        // Runs on each way out, before `part` itself is destroyed, because the guard was declared
        // after it. Closing any earlier would invalidate the descriptor that the verifying and
        // unpacking steps use.
        part.close();
        part.remove();
    });
    // Opened for reading too, since the same descriptor is read when the signature is verified.
    // Truncating drops what an interrupted download left under this name.
    if (!part.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        co_return UpdateError{UpdateError::Kind::install,
                              QStringLiteral("The update cannot be saved: %1").arg(part.errorString())};
    }

    UpdateTransfer transfer(*m_environment.network, *m_environment.clock, m_environment.tls);
    UpdateTransfer::Request request;
    request.url = item.archiveUrl;
    request.redirects = UpdateTransfer::Redirects::anyHttps;
    request.maximumBytes = UpdateFeed::kMaximumArchiveBytes;
    request.exactBytes = item.archiveLength;
    request.subject = QStringLiteral("The update");
    request.sizeError = UpdateError::Kind::download;
    // The progress callback captures the driver rather than `this`, so it does not depend on the
    // framework.
    UpdateUserDriver* driver = m_environment.driver;
    QCoro::Task<UpdateTransfer::Outcome> downloading = transfer.run(
        request, part, token,
        [driver, total = item.archiveLength](qint64 received) { driver->showDownloadProgress(received, total); });
    const UpdateTransfer::Outcome downloaded = co_await std::move(downloading);
    if (!downloaded) {
        co_return downloaded.error();
    }
    // QFile buffers writes, and the next step reads through the bare descriptor: bytes still in
    // the buffer would be missing from what is verified.
    if (!part.flush()) {
        co_return UpdateError{UpdateError::Kind::install,
                              QStringLiteral("The update cannot be saved: %1").arg(part.errorString())};
    }

    // Checked and unpacked from the same open file: what is unpacked is exactly what was verified.
    const int fd = part.handle();
    const QByteArray key = m_environment.publicKey;
    QFuture<Result<void, UpdateSignature::Problem>> verifying = QtConcurrent::run(
        [fd, signature = item.signature, key] { return UpdateSignature::verify(fd, signature, key); });
    const auto verdict = co_await verifying;
    if (!self) {
        co_return cancelled();
    }
    if (!verdict) {
        co_return UpdateError{UpdateError::Kind::signature, QStringLiteral("The update was refused: ") +
                                                                verdict.error().description + QLatin1Char('.')};
    }
    // A cancellation made during verification is noticed here. Once unpacking has begun, the token
    // is no longer asked.
    if (token.isCancelled()) {
        co_return cancelled();
    }
    // Opening this path reaches the file behind the descriptor even if its name has since been
    // given to another file. It also starts reading at the beginning, wherever verification left
    // the position.
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    QFuture<Result<void, UpdateError>> unpacking =
        QtConcurrent::run([copy, path, version = item.version] { return copy.stage(path, version); });
    const auto staged = co_await unpacking;
    if (!self) {
        co_return cancelled();
    }
    co_return staged;
}

// Common end of a failed or cancelled check. The delegate hears of the error in either case, while
// a window is touched only for the user's own session. The flag is released last, after the
// delegate has returned.
void FeedUpdateFramework::endWithError(const UpdateError& error, bool showWindow,
                                       std::function<void()> openDownloadPage) {
    qCInfo(lcFeedUpdater).noquote() << "update activity ended:" << error.description;
    if (showWindow) {
        if (error.kind == UpdateError::Kind::cancelled) {
            m_environment.driver->dismiss();
        } else {
            m_environment.driver->showFailed(error.description, std::move(openDownloadPage));
        }
    }
    m_delegate->didAbortWithError(error);
    setBusy(false);
}

void FeedUpdateFramework::openDownloadPage(const UpdateItem& item, const QUrl& feedLink) {
    // The release's own page wins over the feed's general one.
    const QUrl page = item.link.isEmpty() ? feedLink : item.link;
    if (page.isEmpty()) {
        m_environment.driver->showFailed(QStringLiteral("The update feed names no download page."), {});
        return;
    }
    qCInfo(lcFeedUpdater).noquote() << "opening the download page" << page.toString();
    if (m_environment.openPage) {
        m_environment.openPage(page);
    } else {
        QDesktopServices::openUrl(page);
    }
}

// Activates the staged release at most once. After a relaunch the quit brings a second call
// through aboutToQuit, which finds `installed` set and returns false.
bool FeedUpdateFramework::installPendingUpdate() {
    if (!m_pending || m_pending->installed) {
        return false;
    }
    const auto activated = m_pending->copy.activate(m_pending->item.version);
    if (!activated) {
        qCWarning(lcFeedUpdater).noquote() << "the staged update was not installed:" << activated.error().description;
        return false;
    }
    // A failed activation leaves this false, so the attempt at quit can try again.
    m_pending->installed = true;
    qCInfo(lcFeedUpdater).noquote() << "version" << m_pending->item.version << "installed";
    return true;
}

void FeedUpdateFramework::installNowAndRelaunch() {
    if (!m_pending) {
        return;
    }
    // Already installed here means that an earlier relaunch activated the version but could not
    // start it; this call then only starts it.
    if (!m_pending->installed && !installPendingUpdate()) {
        m_environment.driver->showFailed(QStringLiteral("The update could not be installed."), {});
        return;
    }
    // The launcher path goes through the `current` link, which by now leads to the version just
    // activated.
    const QString program = m_pending->copy.launcher();
    if (const auto started = m_environment.launch(program); !started) {
        qCWarning(lcFeedUpdater).noquote() << "the new version could not be started:" << started.error().description;
        m_environment.driver->showFailed(
            QStringLiteral("The update is installed, but Quelvox could not restart. Please open it again."), {});
        return;
    }
    qCInfo(lcFeedUpdater) << "relaunching into the new version";
    // Quits only after the successor has started; on each failure above the running program stays
    // open.
    m_environment.quit();
}
