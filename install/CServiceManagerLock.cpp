/*
 * Opens a connection to the service control manager and takes the database lock on top of it,
 * keeping in lastError_ the result that Open and Lock branch on. Lock needs a successful Open
 * first, and Close gives up the lock before it marks the connection closed. WaitForDatabaseUnlock
 * uses none of this state and only looks at the lock.
 */
#include "install/CServiceManagerLock.h"

#include "foundation/Clock.h"
#include "platform/services/ServiceManager.h"

int CServiceManagerLock::Open()
{
    if (!open_) {
        lastError_ = services::openManager(machine_);
        open_ = lastError_ == services::Success;
    }
    return open_ ? 1 : 0;
}

int CServiceManagerLock::Close()
{
    Unlock();
    open_ = false;
    lastError_ = services::Success;
    return 1;
}

int CServiceManagerLock::Lock()
{
    if (!open_)
        return 0;
    lastError_ = services::lockDatabase();
    // Only DatabaseLocked is worth another try: any other error ends the loop at once. With the
    // first attempt, 60 retries make at most 61 calls.
    for (std::uint32_t retry = 0; retry < lockRetries && lastError_ == services::DatabaseLocked; ++retry) {
        Common::sleep(lockRetryWaitMs);
        lastError_ = services::lockDatabase();
    }
    locked_ = lastError_ == services::Success;
    return locked_ ? 1 : 0;
}

void CServiceManagerLock::Unlock()
{
    if (!locked_)
        return;
    services::unlockDatabase();
    locked_ = false;
    lastError_ = services::Success;
}

int WaitForDatabaseUnlock()
{
    constexpr std::uint32_t attempts = 100;
    constexpr std::uint32_t waitMs = 5000;
    for (std::uint32_t attempt = 0; attempt < attempts; ++attempt) {
        bool locked = false;
        if (services::openManager(u"") != services::Success || services::queryLockStatus(locked) != services::Success)
            return 1;
        if (!locked)
            return 0;
        // No sleep follows the last look, so 100 looks cost at most 99 waits, 495 seconds in all.
        if (attempt + 1 < attempts)
            Common::sleep(waitMs);
    }
    return 1;
}
