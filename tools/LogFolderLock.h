#pragma once

#include "LockWait.h"

#include "platform/files/GuardedPath.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Runs of one user that keep their records of paused controllers in one log folder (one drive root,
// whatever their HOME, XDG_STATE_HOME or state file) are kept apart as runs on one state are: a run
// holds the lock from before the engine reads any record until the run ends, so that no run resumes,
// rewrites or removes what a run still flashing named. Runs of other users never write the run's
// records, so only the user's own runs are kept out.
//
// The lock lives where the records live: files of the user's own in the log folder itself,
// "kiva-update-UID-TAG.lock", each a regular file of the user with one link that only the user may
// open, so no other user can hold it. A run locks every such file there, one after another in the
// order of their names, and holds the lock once the folder holds no other; where there is none, it
// makes one (under a random tag, so that no name another user put there first stands in its way).
// Two runs that each made one meet on both. Anything else at such a name (another user's file, a
// file that others may open, a link or a folder) is passed over as it is. The run removes its files
// as it ends, while it holds them; a run that finds a file it locked gone from its name starts again.
//
// The folder is walked to as the engine walks to it (links of this user or root only) and made where
// the engine would make it. One that cannot be reached takes no record (the engine says why and
// pauses nothing), and neither does one that takes no new file of the user's (not theirs to write,
// read-only, immutable, full), so there is nothing to keep apart; one that the user cannot list is
// refused.
class LogFolderLock {
public:
    LogFolderLock() = default;
    // Removes the lock's files, while they are the ones held.
    ~LogFolderLock();
    LogFolderLock(const LogFolderLock &) = delete;
    LogFolderLock &operator=(const LogFolderLock &) = delete;

    // Takes the lock of the engine's log folder under the drive root, waiting while another run
    // holds it, at most until the deadline.
    LockResult acquire(std::chrono::steady_clock::time_point deadline);

private:
    struct HeldFile {
        std::string name;
        int descriptor;
    };

    // Locks the files of the listing, one after another; false where one of them is gone or cannot be
    // locked (`outcome` says which).
    bool lockAll(const std::vector<std::string> &names, std::chrono::steady_clock::time_point deadline,
                 WaitNotice &notice, LockOutcome &outcome);
    void releaseAll();

    std::optional<files::GuardedPath> folder_;
    std::vector<HeldFile> held_;
};
