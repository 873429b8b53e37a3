#pragma once

#include "platform/update/UpdateFramework.h"
#include "platform/update/UpdaterDelegate.h"

// The updater as its callers' tests need it: it records starts and checks, says what the test sets
// about its feed and its can-check flag, and lets the test answer through the delegate it was given.
class FakeUpdateFramework final : public UpdateFramework {
public:
    void start(UpdaterDelegate& delegate) override {
        m_delegate = &delegate;
        ++starts;
    }
    bool hasFeed() const override { return feed; }
    CopyOrigin::Kind origin() const override { return copyOrigin; }
    bool canCheckForUpdates() const override {
        ++canCheckReads;
        return feed && !busy;
    }
    void checkForUpdates() override { ++interactiveChecks; }
    void checkForUpdateInformation() override { ++silentChecks; }

    // Busy with another update activity: the can-check flag is false until it ends.
    void setBusy(bool isBusy) {
        busy = isBusy;
        Q_EMIT canCheckForUpdatesChanged();
    }
    UpdaterDelegate& delegate() const { return *m_delegate; }

    bool feed = true;
    CopyOrigin::Kind copyOrigin = CopyOrigin::Kind::sourceBuild;
    bool busy = false;
    int starts = 0;
    int interactiveChecks = 0;
    int silentChecks = 0;
    mutable int canCheckReads = 0;

private:
    UpdaterDelegate* m_delegate = nullptr;
};
