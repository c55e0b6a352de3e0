#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kernel {

// Exit code of a thread that has not ended.
inline constexpr std::uint32_t stillActive = 259;
// Most threads one wait-for-any takes; a longer list fails.
inline constexpr std::size_t maximumWaitObjects = 64;

// Stands in for the system's thread object: the thread runs detached and reports its end and
// exit code here, so it can be waited for with a time-out by any number of handles, and a handle
// can be closed without waiting.
class KernelThread {
public:
    std::uint32_t id() const { return m_id; }

private:
    friend std::shared_ptr<KernelThread> createThread(std::function<std::uint32_t()> body);
    friend bool exitCodeOfThread(const std::shared_ptr<KernelThread> &thread, std::uint32_t &code);
    friend std::uint32_t waitForThread(const std::shared_ptr<KernelThread> &thread, std::uint32_t milliseconds);
    friend std::uint32_t waitForAnyThread(const std::vector<std::shared_ptr<KernelThread>> &threads,
                                          std::uint32_t milliseconds);

    std::uint32_t m_id = 0;
    bool m_ended = false;
    std::uint32_t m_exitCode = stillActive;
};

using ThreadHandle = std::shared_ptr<KernelThread>;

// Starts the body on a new thread; its result is the thread's exit code. Null (with the last
// error) when the system refuses.
ThreadHandle createThread(std::function<std::uint32_t()> body);
// False when the handle is null; the code is stillActive while the thread runs.
bool exitCodeOfThread(const ThreadHandle &thread, std::uint32_t &code);
// Wait codes of Wait.h.
std::uint32_t waitForThread(const ThreadHandle &thread, std::uint32_t milliseconds);
// The index of the first ended thread of the list, waitTimeout, or waitFailed for an empty list,
// a null handle or more than maximumWaitObjects threads.
std::uint32_t waitForAnyThread(const std::vector<ThreadHandle> &threads, std::uint32_t milliseconds);

} // namespace kernel
