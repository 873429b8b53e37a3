#pragma once

#include <string>

// A folder only this user can reach, for what no other user may read, answer for or plant: the socket
// through which copies of Quelvox find the running one, and the crash sentinel. Plain POSIX, no Qt: the
// small `quelvox` front program finds the socket through it before any library of the application's
// is loaded.
namespace PrivateRuntimeFolder {

struct Location {
    std::string path;
    // Empty when the folder can be used; otherwise why not, in words for the user (it names the folder).
    std::string problem;
    bool isUsable() const { return problem.empty(); }
};

// $XDG_RUNTIME_DIR when it is such a folder; otherwise "quelvox-<uid>" in $TMPDIR (or /tmp), made with
// mode 0700 when missing and checked like any other before it is used.
Location locate();
// The same with the two folders given: an empty runtime folder is no runtime folder, an empty
// temporary folder is /tmp.
Location locate(const std::string& runtimeFolder, const std::string& temporaryFolder);

// Empty when `folder` is a folder itself (not a link to one) of this user that no other user may enter,
// list or write to; otherwise why it cannot be used, naming it.
std::string problemWith(const std::string& folder);

}  // namespace PrivateRuntimeFolder
