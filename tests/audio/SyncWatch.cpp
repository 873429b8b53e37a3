/*
 * Takes the place of fdatasync() in this program: while a watch lives, a call first records the
 * file's path and content, then either fails with the chosen error or goes on to the real
 * function. The state is shared by the whole program under one mutex, so a second SyncWatch clears
 * what the first recorded, and the end of either stops the watching.
 */
#include "SyncWatch.h"

#include <array>
#include <cerrno>
#include <mutex>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::mutex g_lock;
bool g_watching = false;
int g_failure = 0;
std::vector<SyncWatch::Sync> g_syncs;

std::string pathOf(int fd) {
    std::array<char, 4096> target{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink() adds no terminating zero, so the string is built from the returned length; a
    // failure gives an empty path.
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size() - 1);
    return length > 0 ? std::string(target.data(), static_cast<std::size_t>(length)) : std::string();
}

// Read through a descriptor of its own: the synced one may be open for writing only.
std::string contentOf(const std::string& path) {
    std::string content;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return content;
    }
    std::array<char, 65536> buffer{};
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        content.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

}  // namespace

extern "C" int fdatasync(int fd) {
    using Call = int (*)(int);
    // RTLD_NEXT searches the libraries after this definition; a plain lookup could find this
    // function again and recurse.
    static const auto real = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "fdatasync"));
    {
        const std::lock_guard guard(g_lock);
        if (g_watching) {
            const std::string path = pathOf(fd);
            // Recorded before the failure is decided, so syncs() also lists calls that failed.
            g_syncs.push_back({path, contentOf(path)});
            if (g_failure != 0) {
                errno = g_failure;
                return -1;
            }
        }
    }
    return real(fd);
}

SyncWatch::SyncWatch() {
    const std::lock_guard guard(g_lock);
    g_watching = true;
    g_failure = 0;
    g_syncs.clear();
}

SyncWatch::~SyncWatch() {
    const std::lock_guard guard(g_lock);
    g_watching = false;
    g_failure = 0;
    g_syncs.clear();
}

void SyncWatch::failWith(int error) {
    const std::lock_guard guard(g_lock);
    g_failure = error;
}

std::vector<SyncWatch::Sync> SyncWatch::syncs() const {
    const std::lock_guard guard(g_lock);
    return g_syncs;
}
