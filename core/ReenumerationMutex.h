#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/Synchronization/ProcessMutex.h"

namespace Core {

using ReenumerationMutex = Common::Synchronization::ProcessMutex;

// The process-wide reenumeration mutex. It serialises reenumerations across the whole process,
// also of devices that keep a tree lock of their own, and is always taken before any tree lock
// (OrderedLockGuard): by Reenumerate and by Perform alike, so an operation that reenumerates from
// within its visit takes the locks in the same order as a plain reenumeration.
Common::shared_ptr<ReenumerationMutex> reenumerationMutex();

// Holds the reenumeration mutex for its scope.
class ReenumerationGuard {
public:
    ReenumerationGuard();
    ~ReenumerationGuard();
    ReenumerationGuard(const ReenumerationGuard &) = delete;
    ReenumerationGuard &operator=(const ReenumerationGuard &) = delete;

private:
    Common::shared_ptr<ReenumerationMutex> mutex_;
};

} // namespace Core
