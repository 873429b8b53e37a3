#pragma once

#include "platform/update/CopyOrigin.h"

#include <QObject>

class UpdaterDelegate;

// The software updater as the application drives it: it reads the update feed, and during a check
// the user started it shows its own windows, downloads, verifies and installs the update and relaunches
// the application. It also runs its scheduled checks by itself once started. The application hears the
// outcome of every check through its delegate. Main thread only.
class UpdateFramework : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    using QObject::QObject;

    // Starts the updater; from now on it reports to `delegate`, which must outlive it.
    virtual void start(UpdaterDelegate& delegate) = 0;
    // Whether an update feed is configured at all; without one no check ever starts.
    virtual bool hasFeed() const = 0;
    // How the running copy came here: what updates it when it has no feed.
    virtual CopyOrigin::Kind origin() const = 0;
    // True when a new check may start now: false without a feed, and while another update activity
    // (a check, a download, a window waiting for an answer) is under way.
    virtual bool canCheckForUpdates() const = 0;
    // A check with the updater's windows, which go on to the download and installation the user asks for.
    virtual void checkForUpdates() = 0;
    // A check without windows that never downloads; its outcome reaches only the delegate.
    virtual void checkForUpdateInformation() = 0;

Q_SIGNALS:
    void canCheckForUpdatesChanged();
};
