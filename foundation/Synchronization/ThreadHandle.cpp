#include "foundation/Synchronization/ThreadHandle.h"

#include "platform/kernel/Wait.h"

namespace Common::Synchronization {

void ThreadHandle::start(Threadable &body)
{
    m_record = std::make_unique<Record>();
    m_record->thread = kernel::createThread([&body] {
        body();
        body.Finished();
        return 0u;
    });
    if (m_record->thread)
        m_record->id = m_record->thread->id();
}

void ThreadHandle::join()
{
    if (!m_record)
        return;
    if (m_record->thread)
        kernel::waitForThread(m_record->thread, kernel::infinite);
    m_record.reset();
}

bool ThreadHandle::operator==(const ThreadHandle &other) const
{
    return m_record && other.m_record && m_record->id == other.m_record->id;
}

} // namespace Common::Synchronization
