#pragma once

#include "install/CStr.h"

#include <cstdint>

// The connection to a machine's service control manager and its database lock. The lock
// serialises service creation with other installers: Lock waits at most 60 retries of 1000 ms
// for another holder, through the installed clock.
class CServiceManagerLock {
public:
    static constexpr std::uint32_t lockRetries = 60;
    static constexpr std::uint32_t lockRetryWaitMs = 1000;

    explicit CServiceManagerLock(const char16_t *machine = nullptr) : machine_(machine) {}
    virtual ~CServiceManagerLock() { Close(); }
    CServiceManagerLock(const CServiceManagerLock &) = delete;
    CServiceManagerLock &operator=(const CServiceManagerLock &) = delete;

    // 1 when the manager is open (already, or now).
    int Open();
    // Unlocks, then closes the manager; 1.
    int Close();
    int Lock();
    void Unlock();
    // Non-null while the manager is open.
    const void *GetHandle() const { return open_ ? this : nullptr; }
    std::uint32_t GetLastError() const { return lastError_; }

private:
    bool open_ = false;
    bool locked_ = false;
    CStr machine_;
    std::uint32_t lastError_ = 0;
};

// Waits until the local service database is no longer locked: 0 as soon as it is found unlocked,
// 1 when it is still locked after 100 looks 5000 ms apart, and 1 at once when the manager or its
// lock status cannot be read, since then no look can tell.
int WaitForDatabaseUnlock();
