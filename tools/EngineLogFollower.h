#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Shows the lines that the flash engine writes to its log while the host waits in the component:
// from the file where the engine says it opened its log, wherever the log had to go, and from where
// its session's lines start there, each whole line as soon as it is written, on standard output.
class EngineLogFollower {
public:
    EngineLogFollower() = default;
    ~EngineLogFollower();
    EngineLogFollower(const EngineLogFollower &) = delete;
    EngineLogFollower &operator=(const EngineLogFollower &) = delete;

    // Starts showing; lines written before this call and after the mark are shown too. The
    // system's reason when the thread that follows the log cannot start.
    [[nodiscard]] std::optional<std::string> start();
    // Shows what was written up to now, so that the host's own lines come after it.
    void showNow();
    // Shows what is left and stops.
    void stop();

private:
    void showNewLines();
    void followWhereTold();

    std::mutex guard_;
    std::string path_;
    std::uintmax_t offset_ = 0;
    std::string partial_;
    unsigned long tellings_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
