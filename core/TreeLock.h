#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/Synchronization/RecursiveProcessMutex.h"

namespace Core {

// The lock of one lock domain of the device tree: recursive, shared by pointer between the devices
// of the domain.
using TreeLock = Common::Synchronization::RecursiveProcessMutex;
using TreeLockPtr = Common::shared_ptr<TreeLock>;

// Holds the tree lock for its scope. It keeps its own reference to the mutex, so a device that
// adopts another domain's lock meanwhile cannot free the mutex under the holder.
class TreeLockGuard {
public:
    explicit TreeLockGuard(const TreeLockPtr &lock) : lock_(lock) { lock_->lock(); }
    ~TreeLockGuard() { lock_->unlock(); }
    TreeLockGuard(const TreeLockGuard &) = delete;
    TreeLockGuard &operator=(const TreeLockGuard &) = delete;

private:
    TreeLockPtr lock_;
};

} // namespace Core
