#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

// PRIMARY read over X11 on a worker thread, for the desktop's PrimarySelection.
namespace X11PrimarySelection {

QCoro::Task<std::optional<QString>> readText(std::chrono::milliseconds timeout);

}  // namespace X11PrimarySelection
