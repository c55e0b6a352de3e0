#pragma once

#include "foundation/sys/MutexBase.h"

#include <mutex>

namespace sys {

// Holds the locks it took on a mutex and releases them all when it goes.
class MutexLock {
public:
    explicit MutexLock(MutexBase &mutex);
    // Takes the lock only when it is free; `count` tells whether it did.
    MutexLock(MutexBase &mutex, std::try_to_lock_t);
    ~MutexLock();
    MutexLock(const MutexLock &) = delete;
    MutexLock &operator=(const MutexLock &) = delete;

    // Releases one of the counted locks.
    void unlock();
    int count() const { return m_count; }

private:
    MutexBase *m_mutex;
    int m_count = 0;
};

} // namespace sys
