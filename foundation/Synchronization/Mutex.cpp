/*
 * Builds a lock on a named kernel mutex, where making the mutex is what counts as taking it. Only
 * `tryLock` can move the state to Held, and `unlock` releases the mutex only from that state.
 */
#include "foundation/Synchronization/Mutex.h"

#include "platform/kernel/LastError.h"
#include "platform/kernel/NamedMutex.h"
#include "platform/kernel/Wait.h"

#include <cerrno>

namespace Common::Synchronization {

bool createNamedMutex(const string &name, kernel::MutexHandle &handle)
{
    handle = kernel::createNamedMutex(name.c_str(), true);
    // Read straight after the call, before another one can replace the error.
    const std::uint32_t cause = kernel::lastError();
    // Access refused without a handle counts as existing, so `tryLock` records TakenByAnother
    // rather than Free.
    return cause == EEXIST || (cause == EACCES && !handle);
}

bool Mutex::tryLock()
{
    if (m_state == Held)
        return true;
    const bool existed = createNamedMutex(m_name, m_handle);
    if (!existed && m_handle) {
        m_state = Held;
        return true;
    }
    // A mutex the system refused to make is not held either.
    m_handle.reset();
    m_state = existed ? TakenByAnother : Free;
    return false;
}

void Mutex::lock()
{
    unlock();
    kernel::MutexHandle handle = kernel::openNamedMutex(m_name.c_str());
    kernel::waitForMutex(handle, kernel::infinite);
}

void Mutex::unlock()
{
    if (m_state == Held) {
        kernel::releaseMutex(m_handle);
        m_handle.reset();
    }
    m_state = Free;
}

} // namespace Common::Synchronization
