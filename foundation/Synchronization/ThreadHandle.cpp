/*
 * Runs a body on a kernel thread and tracks it through a record whose presence means attached.
 */
#include "foundation/Synchronization/ThreadHandle.h"

#include "platform/kernel/Wait.h"

namespace Common::Synchronization {

bool ThreadHandle::start(Threadable &body)
{
    // An earlier thread is detached first, even if the new one then fails to start.
    m_record.reset();
    kernel::ThreadHandle thread = kernel::createThread([&body] {
        body();
        body.Finished();
        return 0u;
    });
    if (!thread)
        return false;
    m_record = std::make_unique<Record>();
    // Read before the move below hands the thread over.
    m_record->id = thread->id();
    m_record->thread = std::move(thread);
    return true;
}

void ThreadHandle::join()
{
    if (!m_record)
        return;
    kernel::waitForThread(m_record->thread, kernel::infinite);
    m_record.reset();
}

bool ThreadHandle::operator==(const ThreadHandle &other) const
{
    // Detached handles are equal to nothing, themselves included.
    return m_record && other.m_record && m_record->id == other.m_record->id;
}

} // namespace Common::Synchronization
