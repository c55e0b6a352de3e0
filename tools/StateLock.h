#pragma once

#include "LockWait.h"

#include "platform/files/GuardedPath.h"

#include <chrono>
#include <string>

// The simulated machine's state belongs to one host at a time, so that two hosts side by side never
// flash from the same state and save over each other's flashes:
// - A run holds an exclusive lock on the file "STATE.lock" beside the checked state (every path to
//   one state takes one lock) from before it reads the state until after it has saved it; the
//   system drops it when the run ends, however it ends.
// - Only those who may write the state, in place or by replacing it in its folder, may open the
//   lock: it takes the folder's group where that group may write the folder, else the state's, and
//   read and write for each class that may write the state as it is or as the run makes it. A run
//   of its owner or of root makes a lock that has become too narrow right.
// - A lock that others could open (as earlier runs left it) is never waited on: a new one, held,
//   takes its place in one exchange, and the old one goes.
// - An exchange leaves what it took from the name under a save name beside the lock: where that is
//   the lock of a run that still holds it (two runs replaced one lock at once), the run that holds
//   the lock at the name waits for it too, then removes it. So a run killed at any moment leaves at
//   most one run holding the lock.
// - The lock is opened without following any link and must be a regular file; in a sticky folder
//   that others can write, one that this run did not create must belong to this user, root, the
//   folder's owner or the state's owner.
class StateLock {
public:
    StateLock() = default;
    ~StateLock();
    StateLock(const StateLock &) = delete;
    StateLock &operator=(const StateLock &) = delete;

    // Takes the lock beside the checked state, waiting while another host holds it, at most until
    // the deadline.
    LockResult acquire(const files::GuardedPath &state, std::chrono::steady_clock::time_point deadline);

private:
    int descriptor_ = -1;
};
