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
    untrusted,   // the socket, or the program listening on it, is another user's: nothing was sent
};

inline constexpr const char* kSocketName = "com.quelvox.app.instance";

// kSocketName in this user's private runtime folder (PrivateRuntimeFolder); empty when there is no
// such folder.
std::string defaultPath();

// Whether the program at the other end of the connected local socket `fd` runs as this user (its
// credentials, SO_PEERCRED): either end of the instance socket believes no one else.
bool peerIsThisUser(int fd);

// Sends `line` (a line feed is added) and waits up to `replyTimeout` for "ok". Only to a socket of this
// user's, with a program of this user's listening on it (peerIsThisUser): anyone else
// could take the line and answer "ok" in its place.
Delivery send(const std::string& path, std::string_view line,
              std::chrono::milliseconds replyTimeout = std::chrono::milliseconds(2000));

}  // namespace InstanceSocket
