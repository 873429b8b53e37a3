/*
 * Hands the timeout to the desktop backend's reader and returns that reader's task as it is.
 */
#include "platform/desktop/PrimarySelection.h"

#include "platform/desktop/DesktopBackends.h"

namespace PrimarySelection {

QCoro::Task<std::optional<QString>> readText(std::chrono::milliseconds timeout) {
    return DesktopBackends::require(&DesktopBackends::readPrimarySelection, "the primary selection")(timeout);
}

}  // namespace PrimarySelection
