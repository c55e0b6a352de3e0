#include "foundation/Synchronization/RecursiveProcessMutex.h"

namespace Common::Synchronization {

void RecursiveProcessMutex::lock()
{
    m_section.lock();
    ++m_nesting;
}

void RecursiveProcessMutex::unlock()
{
    if (!m_section.try_lock())
        return; // held by another thread: not ours to release
    const bool held = m_nesting > 0;
    if (held)
        --m_nesting;
    m_section.unlock();
    if (held)
        m_section.unlock();
}

} // namespace Common::Synchronization
