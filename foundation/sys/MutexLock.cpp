/*
 * Ties locks on a mutex to a scope by counting those taken.
 */
#include "foundation/sys/MutexLock.h"

namespace sys {

MutexLock::MutexLock(MutexBase &mutex) : m_mutex(&mutex)
{
    m_mutex->lock();
    ++m_count;
}

MutexLock::MutexLock(MutexBase &mutex, std::try_to_lock_t) : m_mutex(&mutex)
{
    if (m_mutex->tryLock())
        ++m_count;
}

MutexLock::~MutexLock()
{
    try {
        while (m_count > 0)
            unlock();
    } catch (...) {
    }
}

void MutexLock::unlock()
{
    if (m_count == 0)
        return;
    // Counted down first, so the destructor does not retry a release that raised.
    --m_count;
    m_mutex->unlock();
}

} // namespace sys
