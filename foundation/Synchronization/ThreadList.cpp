/*
 * Manages owned thread handles; joining leaves them listed until they are removed or cleared.
 */
#include "foundation/Synchronization/ThreadList.h"

namespace Common::Synchronization {

void ThreadList::add(ThreadHandle *handle)
{
    // Keeps a handle added twice from being listed, and later deleted, twice.
    remove(handle);
    m_handles.push_back(handle);
}

void ThreadList::remove(ThreadHandle *handle)
{
    for (auto entry = m_handles.begin(); entry != m_handles.end();) {
        ThreadHandle *listed = *entry;
        // The pointer test is needed because a detached handle does not equal even itself.
        if (listed != handle && !(*listed == *handle)) {
            ++entry;
            continue;
        }
        entry = m_handles.erase(entry);
        if (listed != handle)
            delete listed;
    }
}

void ThreadList::joinAll()
{
    for (ThreadHandle *handle : m_handles)
        handle->join();
}

void ThreadList::clear()
{
    for (ThreadHandle *handle : m_handles)
        delete handle;
    m_handles.clear();
}

} // namespace Common::Synchronization
