#pragma once

#include <chrono>
#include <functional>
#include <string>

// A run keeps other runs out of what it must have alone (the simulated machine's state, the log
// folder that holds its record of paused controllers) with an exclusive lock that the system drops
// when the run ends, however it ends. A run that finds the lock held says so and waits for it, at
// most until its deadline, and is then refused as busy.
enum class LockOutcome { Held, Busy, Unusable };
struct LockResult {
    LockOutcome outcome;
    std::string message;
};

// What a run says of a lock that it finds held: once, on standard error, as its wait starts, what it
// waits for (`lock`, a few words that name it) and for how long at most, however many files it
// waits on for that lock.
struct WaitNotice {
    std::string lock;
    bool said = false;
};

// Whether a run says its waits: not under "/s", where a refusal or failure is its one line on
// standard error and a run that ends well says nothing there.
void sayWaits(bool say);

// Tries `take` again while it answers Busy (another run holds what it takes), until it answers Held
// or Unusable (errno set), or until the deadline has passed: then Busy.
LockOutcome waitUntilTaken(std::chrono::steady_clock::time_point deadline, WaitNotice &notice,
                           const std::function<LockOutcome()> &take);

// Takes the lock of the descriptor's file, waiting while another run holds it.
LockOutcome waitForLock(int descriptor, std::chrono::steady_clock::time_point deadline, WaitNotice &notice);
