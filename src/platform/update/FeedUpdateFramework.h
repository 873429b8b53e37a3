#pragma once

#include "platform/update/UpdateFramework.h"

#include <QString>
#include <QUrl>

class UserDefaults;

// The updater over a signed update feed (see README, "Updates"). Main thread only.
class FeedUpdateFramework final : public UpdateFramework {
    Q_OBJECT

public:
    // The setting that holds the feed's address; its registered default is the build's feed.
    static inline const QString kFeedUrlKey = QStringLiteral("UpdateFeedURL");

    explicit FeedUpdateFramework(UserDefaults& defaults, QObject* parent = nullptr);

    // Registers the build's feed as the default of the setting.
    static void registerDefaults(UserDefaults& defaults);

    void start(UpdaterDelegate& delegate) override;
    bool hasFeed() const override;
    bool canCheckForUpdates() const override;
    void checkForUpdates() override;
    void checkForUpdateInformation() override;

    // The feed's address: the setting's, when it is an https address.
    QUrl feedUrl() const;

private:
    UserDefaults& m_defaults;
    UpdaterDelegate* m_delegate = nullptr;
};
