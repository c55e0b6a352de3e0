#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kernel {

// Stands in for the system's process start and the wait for a started process. A child that its
// starter stops waiting for is reaped when it ends, so none is left as a zombie.
class ChildProcess {
public:
    // Starts arguments[0] (searched on the PATH when it names no folder) with the arguments; the
    // folder, when not empty, is the child's working folder only. Empty when it could not start.
    static std::optional<ChildProcess> start(const std::vector<std::string> &arguments, const std::string &folder);

    ChildProcess(ChildProcess &&other) noexcept;
    ChildProcess &operator=(ChildProcess &&) = delete;
    ChildProcess(const ChildProcess &) = delete;
    // A child still running is handed to a reaper that waits for it.
    ~ChildProcess();

    // The exit code once the child has ended (without blocking); empty while it runs.
    std::optional<int> exitCode();

private:
    explicit ChildProcess(int pid) : pid_(pid) {}

    int pid_;
    std::optional<int> exitCode_;
};

} // namespace kernel
