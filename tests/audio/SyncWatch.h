#pragma once

#include <string>
#include <vector>

// Watches every fdatasync() of this program while it lives (SyncWatch.cpp replaces the call for the whole
// program): which file each call was for and what that file held at the moment of the call, and, when
// asked, makes the calls fail as a disk that could not write the data back would.
class SyncWatch {
public:
    struct Sync {
        std::string path;
        std::string content;
    };

    SyncWatch();
    ~SyncWatch();
    SyncWatch(const SyncWatch&) = delete;
    SyncWatch& operator=(const SyncWatch&) = delete;

    // The calls from now on fail with `error` and reach no disk; 0 lets them through again.
    void failWith(int error);
    std::vector<Sync> syncs() const;
};
