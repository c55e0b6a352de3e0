/*
 * Wraps a kernel mutex with a count of nested locks, so that surplus unlocks do nothing and
 * unlockAll knows how many releases are due. Failing to create the mutex is raised, while the
 * results of later releases are dropped.
 */
#include "foundation/sys/UncheckedMutex.h"

#include "foundation/error/Resource.h"
#include "platform/kernel/LastError.h"
#include "platform/kernel/Wait.h"

namespace sys {

UncheckedMutex::UncheckedMutex() : m_pImpl(std::make_unique<Record>())
{
    m_pImpl->handle = kernel::createMutex(false);
    if (!m_pImpl->handle) {
        error::raiseMutexError("CreateMutex", "", kernel::lastError(), "Cannot create mutex");
    }
}

UncheckedMutex::~UncheckedMutex()
{
    try {
        // A call in a destructor stays in this class and does not reach an override.
        unlockAll();
    } catch (...) {
    }
}

void UncheckedMutex::lock()
{
    kernel::waitForMutex(m_pImpl->handle, kernel::infinite);
    ++m_pImpl->lockCount;
}

bool UncheckedMutex::tryLock()
{
    if (kernel::waitForMutex(m_pImpl->handle, 0) != kernel::waitObject0)
        return false;
    ++m_pImpl->lockCount;
    return true;
}

void UncheckedMutex::unlock()
{
    if (m_pImpl->lockCount <= 0)
        return;
    // Lowered while the mutex is still held, as the next holder changes the same count.
    --m_pImpl->lockCount;
    kernel::releaseMutex(m_pImpl->handle);
}

void UncheckedMutex::unlockAll()
{
    for (; m_pImpl->lockCount > 0; --m_pImpl->lockCount)
        kernel::releaseMutex(m_pImpl->handle);
}

} // namespace sys
