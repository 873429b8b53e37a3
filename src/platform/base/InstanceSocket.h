#pragma once

#include <chrono>
#include <string>
#include <string_view>

// Where the running Quelvox of this user listens, and a client that hands it one line. Plain POSIX, no
// Qt: the small `quelvox` front program uses it to pass a key binding's command on in a few
// milliseconds, before any of the application's libraries are loaded.
namespace InstanceSocket {

enum class Delivery {
    delivered,
    notRunning,  // nobody listens, or nobody answers in time
    refused,     // the running copy closed the connection without taking the line
};

// $XDG_RUNTIME_DIR/com.quelvox.app.instance; without a runtime folder, a name of this user's in /tmp.
std::string defaultPath();

// Sends `line` (a line feed is added) and waits up to `replyTimeout` for "ok".
Delivery send(const std::string& path, std::string_view line,
              std::chrono::milliseconds replyTimeout = std::chrono::milliseconds(2000));

}  // namespace InstanceSocket
