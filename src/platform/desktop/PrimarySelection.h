#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

// The text the user last selected in any application (X11's PRIMARY selection), read without copying:
// the clipboard stays as it is and no key reaches the application. Nothing when no display, no owner,
// no text or no answer within the timeout.
namespace PrimarySelection {

QCoro::Task<std::optional<QString>> readText(std::chrono::milliseconds timeout);

}  // namespace PrimarySelection
