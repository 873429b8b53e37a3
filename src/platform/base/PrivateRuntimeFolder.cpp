#include "platform/base/PrivateRuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace PrivateRuntimeFolder {

namespace {

// The folder's owner and mode bits that others would need to reach anything inside.
constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;
constexpr mode_t kPrivateMode = S_IRWXU;

std::string named(const std::string& folder) {
    return "The folder " + folder;
}

}  // namespace

std::string problemWith(const std::string& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return named(folder) + " cannot be used: " + std::strerror(errno) + ".";
    }
    if (S_ISLNK(info.st_mode)) {
        return named(folder) + " is a link, which could lead anywhere.";
    }
    if (!S_ISDIR(info.st_mode)) {
        return named(folder) + " is not a folder.";
    }
    if (info.st_uid != ::geteuid()) {
        return named(folder) + " belongs to another user.";
    }
    if ((info.st_mode & kOthersBits) != 0) {
        return named(folder) + " can be opened by other users.";
    }
    return {};
}

Location locate(const std::string& runtimeFolder, const std::string& temporaryFolder) {
    if (!runtimeFolder.empty() && problemWith(runtimeFolder).empty()) {
        return {runtimeFolder, {}};
    }
    const std::string base = temporaryFolder.empty() ? std::string("/tmp") : temporaryFolder;
    const std::string folder = base + "/quelvox-" + std::to_string(::geteuid());
    // Made private from the start; one that exists already is only ever checked, never changed: it may
    // be somebody else's.
    if (::mkdir(folder.c_str(), kPrivateMode) != 0 && errno != EEXIST) {
        return {folder, named(folder) + " cannot be made: " + std::strerror(errno) + "."};
    }
    return {folder, problemWith(folder)};
}

Location locate() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* temporary = std::getenv("TMPDIR");
    return locate(runtime != nullptr ? runtime : "", temporary != nullptr ? temporary : "");
}

}  // namespace PrivateRuntimeFolder
