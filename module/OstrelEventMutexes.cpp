/*
 * Supplies two process-wide recursive mutexes, one per function; every call hands back a shared
 * pointer to the same object.
 */
#include "module/OstrelEventMutexes.h"

namespace Schema {

Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> GetOstrelEventSourceMutex()
{
    // Initialisation of a function-local static is thread-safe, so two first callers at once still
    // share one mutex.
    static const Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> mutex(
        new Common::Synchronization::RecursiveProcessMutex());
    return mutex;
}

Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> GetOstrelEventThreadMutex()
{
    static const Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> mutex(
        new Common::Synchronization::RecursiveProcessMutex());
    return mutex;
}

} // namespace Schema
