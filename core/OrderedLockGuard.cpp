#include "core/OrderedLockGuard.h"

#include "core/Device.h"

namespace Core {

// The walk up the tree reads no parent under a lock: with the mutex held, no reenumeration moves a
// device meanwhile.
OrderedLockGuard::OrderedLockGuard(Device &device) : held_(device.DomainLocksFromTheTop())
{
    for (const TreeLockPtr &lock : held_)
        lock->lock();
}

OrderedLockGuard::~OrderedLockGuard()
{
    for (auto lock = held_.rbegin(); lock != held_.rend(); ++lock)
        (*lock)->unlock();
}

} // namespace Core
