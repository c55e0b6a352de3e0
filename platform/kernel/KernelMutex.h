#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kernel {

// Stands in for the system's mutex object: recursive for its owning thread, released only by its
// owner, waited for with a time-out. A handle is a shared reference; the object lives while a
// handle to it is open, whether or not it is owned.
class KernelMutex {
public:
    // Wait codes of Wait.h: waitObject0 when the caller owns the mutex (once more), waitTimeout.
    std::uint32_t wait(std::uint32_t milliseconds);
    // False with the error EPERM when the caller does not own the mutex.
    bool release();

private:
    std::mutex m_guard;
    std::condition_variable m_released;
    std::uint32_t m_owner = 0;
    std::uint32_t m_count = 0;
};

using MutexHandle = std::shared_ptr<KernelMutex>;

// An unnamed mutex, owned by the caller when initialOwner is set; null (with the last error) when
// the system refuses.
MutexHandle createMutex(bool initialOwner);
std::uint32_t waitForMutex(const MutexHandle &mutex, std::uint32_t milliseconds);
bool releaseMutex(const MutexHandle &mutex);

} // namespace kernel
