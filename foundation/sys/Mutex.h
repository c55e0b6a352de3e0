#pragma once

#include "foundation/sys/UncheckedMutex.h"

namespace sys {

// The checked system mutex: raises when the system refuses a wait or a release, asserts that a
// nested lock comes from its holder, and writes debug lines of its locks to the logger.
class Mutex : public UncheckedMutex {
public:
    Mutex();
    ~Mutex() override;

    void lock() override;
    bool tryLock() override;
    void unlock() override;
    void unlockAll() override;

private:
    void takeLock(int assertionLine);
};

} // namespace sys
