#pragma once

#include "LockWait.h"

#include "platform/files/GuardedPath.h"

#include <chrono>
#include <optional>
#include <string>

// The simulated machine's state belongs to one host at a time, so that two hosts side by side never
// flash from the same state and save over each other's flashes:
// - A run holds a write lock on the open file "STATE.lock" beside the checked state (every path to
//   one state takes one lock) from before it reads the state until after it has saved it; the
//   system drops it when the run ends, however it ends.
// - A write lock needs the lock opened for writing, so who may hold it is who may write it: its
//   mode gives read and write to each class that may write the state as it is, or replace it in its
//   folder, and to no other; it takes the folder's group where that group may replace the state,
//   else the state's. Nothing else decides it (not the umask of a run, which would judge a state
//   not made yet), so every run judges one lock one way.
// - The lock is never replaced or removed, so a run that holds it goes on holding it whatever
//   changes beside it. A run of its owner or of root makes it right where it stands (narrows it, or
//   opens it to new writers); anyone else's run refuses a lock that users who may not write the
//   state could open.
// - The lock is opened without following any link and must be a regular file; in a sticky folder
//   that others can write, only the user's own.
class StateLock {
public:
    StateLock() = default;
    // Makes the lock right for the state as this run leaves it, where this run may, then lets it go.
    ~StateLock();
    StateLock(const StateLock &) = delete;
    StateLock &operator=(const StateLock &) = delete;

    // Takes the lock beside the checked state, waiting while another host holds it, at most until
    // the deadline.
    LockResult acquire(const files::GuardedPath &state, std::chrono::steady_clock::time_point deadline);

private:
    int descriptor_ = -1;
    std::optional<files::GuardedPath> state_;
};
