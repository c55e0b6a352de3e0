#pragma once

#include <chrono>
#include <string>

// A run keeps other runs out of what it must have alone (the simulated machine's state, the log
// folder that holds its record of paused controllers) with an exclusive lock that the system drops
// when the run ends, however it ends. A run that finds the lock held waits for it, at most until its
// deadline, and is then refused as busy.
enum class LockOutcome { Held, Busy, Unusable };
struct LockResult {
    LockOutcome outcome;
    std::string message;
};

// Takes the lock of the descriptor's file, polling while another run holds it: Held, Busy once the
// deadline has passed, or Unusable with errno set.
LockOutcome waitForLock(int descriptor, std::chrono::steady_clock::time_point deadline);
