#pragma once

#include "core/ReenumerationMutex.h"
#include "core/TreeLock.h"

namespace Core {

// Holds the reenumeration mutex and then a device's tree lock, the one order of the two. Every
// piece of device work that may run operation code takes it (performing, reenumerating, offering
// write operations through their filters, walking a visitor): such code may perform in turn, and
// it must not ask for the mutex while holding a tree lock that another thread, already holding the
// mutex, waits for.
class OrderedLockGuard {
public:
    explicit OrderedLockGuard(const TreeLockPtr &lock) : tree_(lock) {}
    OrderedLockGuard(const OrderedLockGuard &) = delete;
    OrderedLockGuard &operator=(const OrderedLockGuard &) = delete;

private:
    // Members are made in this order and released in the reverse one.
    ReenumerationGuard order_;
    TreeLockGuard tree_;
};

} // namespace Core
