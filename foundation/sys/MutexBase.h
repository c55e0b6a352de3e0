#pragma once

namespace sys {

// A lock of the utility library: recursive for its holder, with a non-blocking try and a release
// of every nested lock at once.
class MutexBase {
public:
    virtual ~MutexBase() = default;
    virtual void lock() = 0;
    virtual bool tryLock() = 0;
    virtual void unlock() = 0;
    virtual void unlockAll() = 0;
};

} // namespace sys
