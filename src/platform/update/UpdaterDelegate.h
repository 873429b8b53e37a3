#pragma once

#include "platform/update/UpdateError.h"
#include "platform/update/UpdateItem.h"

#include <functional>

// What the application hears from the updater: the outcome of every check (silent or interactive) and
// an update staged to be installed when the application quits. Called on the main thread.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;

    // The update is unpacked and checked and will be installed at quit. `installNow` installs it at once
    // and relaunches the application. The answer says whether the application offers that action itself.
    virtual bool willInstallUpdateOnQuit(const UpdateItem& item, std::function<void()> installNow) = 0;
    virtual void didFindValidUpdate(const UpdateItem& item) = 0;
    virtual void didNotFindUpdate() = 0;
    virtual void didAbortWithError(const UpdateError& error) = 0;
};
