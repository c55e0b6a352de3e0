#pragma once

#include <chrono>
#include <optional>
#include <string>

// The simulated machine's state belongs to one host at a time: a run holds an exclusive lock on it
// from before it reads the state until after it has saved it, so that two hosts side by side never
// flash from the same state and save over each other's flashes. The lock is a file beside the state
// ("STATE.lock", with the state's owner and group when root makes it), released when the host ends,
// however it ends. The state's path is the resolved one, so every path to one state takes one lock.
class StateLock {
public:
    StateLock() = default;
    ~StateLock();
    StateLock(const StateLock &) = delete;
    StateLock &operator=(const StateLock &) = delete;

    enum class Outcome { Held, Busy, Unusable };
    struct Result {
        Outcome outcome;
        std::string message;
    };
    // Makes the state's folder when needed and takes the lock, waiting while another host holds it,
    // at most `wait`.
    Result acquire(const std::string &stateFile, std::chrono::milliseconds wait);

private:
    int descriptor_ = -1;
};
