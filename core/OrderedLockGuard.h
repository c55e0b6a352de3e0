#pragma once

#include "core/ReenumerationMutex.h"
#include "core/TreeLock.h"

#include <vector>

namespace Core {

class Device;

// Holds the reenumeration mutex and then the tree locks of a device's lock domains from the top:
// the root's domain before a storage system's below it, then the device's own. That is the one
// order of the locks. Every piece of device work that may run operation code takes it (performing,
// reenumerating, offering write operations through their filters, walking a visitor, copying the
// tree): such code may perform in turn, and it must not ask for the mutex while holding a tree lock
// that another thread, already holding the mutex, waits for. And work on a storage system's devices
// goes up the tree (its operations search the root's adapters): the root's lock, taken first, is
// then one it holds already, never one it waits for while holding the storage system's.
class OrderedLockGuard {
public:
    explicit OrderedLockGuard(Device &device);
    ~OrderedLockGuard();
    OrderedLockGuard(const OrderedLockGuard &) = delete;
    OrderedLockGuard &operator=(const OrderedLockGuard &) = delete;

private:
    // Made before the tree locks are taken and released after them.
    ReenumerationGuard order_;
    // The top's first.
    std::vector<TreeLockPtr> held_;
};

} // namespace Core
