#include "platform/update/FeedUpdateFramework.h"

#include "platform/base/BundleInfo.h"
#include "platform/base/Logging.h"
#include "platform/base/UserDefaults.h"
#include "platform/update/UpdaterDelegate.h"

QUELVOX_LOGGING_CATEGORY(lcFeedUpdater, "FeedUpdater")

FeedUpdateFramework::FeedUpdateFramework(UserDefaults& defaults, QObject* parent)
    : UpdateFramework(parent), m_defaults(defaults) {
    m_defaults.observe(kFeedUrlKey, this, [this] { Q_EMIT canCheckForUpdatesChanged(); });
}

void FeedUpdateFramework::registerDefaults(UserDefaults& defaults) {
    defaults.registerDefaults({{kFeedUrlKey, BundleInfo::main().updateFeedUrl}});
}

void FeedUpdateFramework::start(UpdaterDelegate& delegate) {
    m_delegate = &delegate;
    qCInfo(lcFeedUpdater) << (hasFeed() ? "updater started" : "updater started without an update feed");
}

QUrl FeedUpdateFramework::feedUrl() const {
    const QUrl url(m_defaults.string(kFeedUrlKey), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() ? url : QUrl();
}

bool FeedUpdateFramework::hasFeed() const {
    return !feedUrl().isEmpty();
}

bool FeedUpdateFramework::canCheckForUpdates() const {
    return hasFeed();
}

void FeedUpdateFramework::checkForUpdates() {
    checkForUpdateInformation();
}

void FeedUpdateFramework::checkForUpdateInformation() {
    if (!hasFeed() || m_delegate == nullptr) {
        qCInfo(lcFeedUpdater) << "no update feed: nothing to check";
        return;
    }
    m_delegate->didAbortWithError(
        {UpdateError::Kind::feed, QStringLiteral("This build cannot read update feeds yet.")});
}
