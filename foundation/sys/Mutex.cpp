/*
 * Implements a recursive lock on a kernel mutex, with a count of nested locks and the holder's
 * thread id kept beside the handle. lock and tryLock first win the kernel mutex and then let
 * takeLock do the bookkeeping; unlock and unlockAll lower the count and then release. A refused
 * wait or release is raised as a mutex error with the system's last error code.
 */
#include "foundation/sys/Mutex.h"

#include "foundation/Logging.h"
#include "foundation/error/Assertion.h"
#include "foundation/error/Resource.h"
#include "foundation/sys/Thread.h"
#include "platform/kernel/LastError.h"
#include "platform/kernel/Wait.h"

namespace sys {
namespace {
// The assertions name the source file and lines of the home system's build, which its logs and
// support notes quote.
constexpr const char *assertionFile = "MutexWin";
constexpr int lockAssertionLine = 161;
constexpr int tryLockAssertionLine = 188;
} // namespace

Mutex::Mutex()
{
    util::debug("Mutex %p created\n", static_cast<void *>(m_pImpl.get()));
}

Mutex::~Mutex()
{
    try {
        // The base destructor runs unlockAll again but finds the count at 0. Errors end here
        // because a destructor must not throw.
        unlockAll();
    } catch (...) {
    }
}

// Call only after the kernel wait has succeeded. The first lock records the holder and nested ones
// compare with it, so two locks by one thread leave a count of 2 and one id. Unlocking does not
// clear lockerId, which therefore means something only while the count is not 0.
void Mutex::takeLock(int assertionLine)
{
    if (m_pImpl->lockCount != 0) {
        if (m_pImpl->lockerId != Thread::getMyId()) {
            error::raiseAssertion(assertionFile, assertionLine, "m_pImpl->m_LockerId == Thread::getMyId()");
        }
    } else {
        m_pImpl->lockerId = Thread::getMyId();
    }
    ++m_pImpl->lockCount;
}

void Mutex::lock()
{
    if (kernel::waitForMutex(m_pImpl->handle, kernel::infinite) == kernel::waitFailed) {
        error::raiseMutexError("WaitForSingleObject", "", kernel::lastError(), "Cannot lock mutex");
    }
    takeLock(lockAssertionLine);
    util::debug("Mutex::lock %p locked (%d locks)\n", static_cast<void *>(m_pImpl.get()), m_pImpl->lockCount);
}

bool Mutex::tryLock()
{
    const std::uint32_t result = kernel::waitForMutex(m_pImpl->handle, 0);
    if (result == kernel::waitFailed) {
        error::raiseMutexError("WaitForSingleObject", "", kernel::lastError(), "tryLock failed");
    }
    if (result == kernel::waitTimeout) {
        util::debug("Mutex::tryLock lock %p unavailable (about %d locks)\n", static_cast<void *>(m_pImpl.get()),
                    m_pImpl->lockCount);
        return false;
    }
    takeLock(tryLockAssertionLine);
    util::debug("Mutex::tryLock %p locked (%d locks)\n", static_cast<void *>(m_pImpl.get()), m_pImpl->lockCount);
    return true;
}

void Mutex::unlock()
{
    if (m_pImpl->lockCount == 0)
        return;
    // Lowered before the release: afterwards another thread may hold the mutex and be changing the
    // count.
    --m_pImpl->lockCount;
    util::debug("Mutex %p unlocked (%d locks)\n", static_cast<void *>(m_pImpl.get()), m_pImpl->lockCount);
    if (!kernel::releaseMutex(m_pImpl->handle)) {
        error::raiseMutexError("ReleaseMutex", "", kernel::lastError(), "Cannot unlock");
    }
}

void Mutex::unlockAll()
{
    if (m_pImpl->lockCount <= 0)
        return;
    const std::int32_t count = m_pImpl->lockCount;
    // Zeroed before the releases for the same reason, and so that a release that raises is not
    // repeated by the destructor. The kernel mutex counts nesting itself, so a count of 3 needs
    // three releases.
    m_pImpl->lockCount = 0;
    util::debug("Mutex::unlockAll %p unlocked %d times\n", static_cast<void *>(m_pImpl.get()), count);
    for (std::int32_t i = 0; i < count; ++i) {
        if (!kernel::releaseMutex(m_pImpl->handle)) {
            error::raiseMutexError("ReleaseMutex", "", kernel::lastError(), "Cannot unlockAll");
        }
    }
}

} // namespace sys
