#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Shows the lines that the flash engine logs while the host waits in the component, each whole
// line as soon as the engine hands it over (platform/process), on standard output: the lines that
// the engine wrote in this run, wherever its log had to go and also where no file took it, never
// what stands in the log's file. Each line is shown printable, so that it stays one line and never
// drives the terminal. Lines that came while the console fell a megabyte behind are counted, not
// shown. Nothing on the following thread ends the host: a line that cannot be shown is lost, and
// said once. A follower that does not show its lines ("/s") still takes them, so that they go
// nowhere else.
class EngineLogFollower {
public:
    explicit EngineLogFollower(bool shown) : shown_(shown) {}
    ~EngineLogFollower();
    EngineLogFollower(const EngineLogFollower &) = delete;
    EngineLogFollower &operator=(const EngineLogFollower &) = delete;

    // Starts showing the lines that the engine logs from now on: started before the component is
    // loaded, it shows the lines of the load too. The system's reason when the thread that shows
    // them cannot start.
    [[nodiscard]] std::optional<std::string> start();
    // Shows what was logged up to now, so that the host's own lines come after it.
    void showNow();
    // Shows what is left and stops.
    void stop();

private:
    void showWaitingLines();

    const bool shown_;
    std::mutex guard_;
    std::atomic<bool> failureSaid_{false};
    std::thread thread_;
};
