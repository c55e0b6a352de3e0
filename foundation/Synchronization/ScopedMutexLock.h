#pragma once

#include "foundation/NonCopyable.h"

namespace Common::Synchronization {

// Holds the mutex for the scope.
template <class M>
class ScopedMutexLock : public NonCopyable {
public:
    explicit ScopedMutexLock(M &mutex) : m_mutex(&mutex) { m_mutex->lock(); }
    ~ScopedMutexLock() override { m_mutex->unlock(); }

private:
    M *m_mutex;
};

} // namespace Common::Synchronization
