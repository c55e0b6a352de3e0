#pragma once

#include "LockWait.h"

#include "platform/files/GuardedPath.h"

#include <chrono>
#include <optional>

// Runs of one user that keep their records of paused controllers in one log folder (one drive root,
// whatever their state files) are kept apart as runs on one state are: a run holds the lock from
// before the engine reads any record until the run ends, so that no run resumes, rewrites or
// removes what a run still flashing named. Runs of other users never write the run's records, so
// only the user's own runs are kept out. The lock is a file of the user's own in the user's state
// folder ("kiva/log-folder-DEVICE-INODE.lock" there, after the folder's identity, so every path to one
// folder takes one lock), which no other user can open and so none can hold: nothing that another
// user does in a shared log folder keeps the run waiting. The run removes it as it ends. Where the
// user has no state folder that only they may write, the lock is the log folder's own (on a
// descriptor of the folder), which every user who may read the folder can take. The
// folder is walked to as the engine walks to it (links of this user or root only) and made where
// the engine would make it; one that cannot be reached takes no record (the engine says why and
// pauses nothing), so there is nothing to keep apart; one that the user cannot read is refused.
class LogFolderLock {
public:
    LogFolderLock() = default;
    // Removes the lock's file, while it is the one held.
    ~LogFolderLock();
    LogFolderLock(const LogFolderLock &) = delete;
    LogFolderLock &operator=(const LogFolderLock &) = delete;

    // Takes the lock of the engine's log folder under the drive root, waiting while another run
    // holds it, at most until the deadline. `lockFolder`: the user's own folder for the lock.
    LockResult acquire(std::chrono::steady_clock::time_point deadline, const std::optional<std::string> &lockFolder);

private:
    // Takes the lock file, made where it is missing; again where the run that held it removed it
    // meanwhile.
    LockOutcome lockFile(std::chrono::steady_clock::time_point deadline, std::string &problem);

    int descriptor_ = -1;
    std::optional<files::GuardedPath> file_; // the lock's file, where it is one
    bool held_ = false;                      // the lock's file is held, at its name
};
