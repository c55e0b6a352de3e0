#pragma once

#include "LockWait.h"

#include "platform/files/GuardedPath.h"

#include <chrono>
#include <optional>
#include <string>

// The simulated machine's state belongs to one host at a time: a run holds an exclusive lock on it
// from before it reads the state until after it has saved it, so that two hosts side by side never
// flash from the same state and save over each other's flashes. The lock is a file beside the state
// ("STATE.lock"), released when the host ends, however it ends. The state's path is the checked
// one, its trusted links followed, so every path to one state takes one lock. The lock is opened
// without following any link and must be a regular file; in a sticky folder that others can write,
// one that this run did not create must belong to this user, root, the folder's owner or the
// state's owner. Made by root in another user's folder, it takes that folder's owner and group, as
// the state does.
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
