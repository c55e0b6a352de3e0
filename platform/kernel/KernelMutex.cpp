/*
 * Builds an owned, recursive mutex from a guard, a condition variable, an owner id and a count.
 * The guard is held briefly to change that state, not for as long as the mutex is owned. The free
 * functions check for an injected fault first, then for a null handle.
 */
#include "platform/kernel/KernelMutex.h"

#include "platform/kernel/Faults.h"
#include "platform/kernel/LastError.h"
#include "platform/kernel/ThreadId.h"
#include "platform/kernel/Wait.h"

#include <cerrno>
#include <chrono>

namespace kernel {

std::uint32_t KernelMutex::wait(std::uint32_t milliseconds)
{
    const std::uint32_t caller = currentThreadId();
    std::unique_lock lock(m_guard);
    // The owner would otherwise wait for itself; each repeated wait needs its own release.
    if (m_count != 0 && m_owner == caller) {
        ++m_count;
        return waitObject0;
    }
    const auto free = [this] { return m_count == 0; };
    if (milliseconds == infinite) {
        m_released.wait(lock, free);
    } else if (!m_released.wait_for(lock, std::chrono::milliseconds(milliseconds), free)) {
        // A time-out leaves owner and count untouched.
        return waitTimeout;
    }
    m_owner = caller;
    m_count = 1;
    return waitObject0;
}

bool KernelMutex::release()
{
    std::lock_guard lock(m_guard);
    if (m_count == 0 || m_owner != currentThreadId()) {
        setLastError(EPERM);
        return false;
    }
    if (--m_count == 0) {
        m_owner = 0;
        // Waking one waiter is enough, since just one can become the owner.
        m_released.notify_one();
    }
    return true;
}

MutexHandle createMutex(bool initialOwner)
{
    if (const auto fault = takeFault(Call::CreateMutex)) {
        setLastError(*fault);
        return nullptr;
    }
    auto mutex = std::make_shared<KernelMutex>();
    if (initialOwner)
        mutex->wait(0);
    return mutex;
}

std::uint32_t waitForMutex(const MutexHandle &mutex, std::uint32_t milliseconds)
{
    // The fault is consumed even when the handle is null.
    const auto fault = takeFault(Call::WaitMutex);
    if (fault || !mutex) {
        setLastError(fault ? *fault : EINVAL);
        return waitFailed;
    }
    return mutex->wait(milliseconds);
}

bool releaseMutex(const MutexHandle &mutex)
{
    const auto fault = takeFault(Call::ReleaseMutex);
    if (fault || !mutex) {
        setLastError(fault ? *fault : EINVAL);
        return false;
    }
    return mutex->release();
}

} // namespace kernel
