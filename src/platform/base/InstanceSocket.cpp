#include "platform/base/InstanceSocket.h"

#include "platform/base/PrivateRuntimeFolder.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace InstanceSocket {

std::string defaultPath() {
    const PrivateRuntimeFolder::Location folder = PrivateRuntimeFolder::locate();
    return folder.isUsable() ? folder.path + '/' + kSocketName : std::string();
}

bool peerIsThisUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && length == sizeof(credentials) &&
           credentials.uid == ::geteuid();
}

Delivery send(const std::string& path, std::string_view line, std::chrono::milliseconds replyTimeout) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        return Delivery::notRunning;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return Delivery::notRunning;
    }
    // A socket file of this user's, not a link to one.
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) {
        return Delivery::untrusted;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Delivery::notRunning;
    }
    // A local socket connects at once or not at all.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return Delivery::notRunning;
    }
    if (!peerIsThisUser(fd)) {
        ::close(fd);
        return Delivery::untrusted;
    }
    std::string request(line);
    request += '\n';
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return Delivery::refused;
    }
    std::string answer;
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + replyTimeout;
    while (answer.find('\n') == std::string::npos && !closed) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char buffer[64];
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got > 0) {
            answer.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            closed = true;
        }
    }
    ::close(fd);
    if (answer.rfind("ok\n", 0) == 0) {
        return Delivery::delivered;
    }
    // A copy that refuses closes the connection; one that never answers is not really alive.
    return closed ? Delivery::refused : Delivery::notRunning;
}

}  // namespace InstanceSocket
