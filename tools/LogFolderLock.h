#pragma once

#include "LockWait.h"

#include <chrono>

// Runs that keep their records of paused controllers in one log folder (one drive root, whatever
// their state files) are kept apart as runs on one state are: a run holds the folder's lock from
// before the engine reads any record until the run ends, so that no run resumes, rewrites or
// removes what a run still flashing named. The lock is the folder's own (on a descriptor of the
// folder), not a file in it: nothing that another user leaves in a shared folder stands in for it,
// and a run leaves nothing there for it. The folder is walked to as the engine walks to it (links
// of this user or root only) and made where the engine would make it; one that cannot be reached
// takes no record (the engine says why and pauses nothing), so there is nothing to keep apart.
class LogFolderLock {
public:
    LogFolderLock() = default;
    ~LogFolderLock();
    LogFolderLock(const LogFolderLock &) = delete;
    LogFolderLock &operator=(const LogFolderLock &) = delete;

    // Takes the lock of the engine's log folder under the drive root, waiting while another run
    // holds it, at most until the deadline.
    LockResult acquire(std::chrono::steady_clock::time_point deadline);

private:
    int descriptor_ = -1;
};
