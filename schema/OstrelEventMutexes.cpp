/*
 * Hands out two separate recursive mutexes, one per function, as shared pointers.
 */
#include "schema/OstrelEventMutexes.h"

namespace Schema {

using Common::Synchronization::RecursiveProcessMutex;

Common::shared_ptr<RecursiveProcessMutex> GetOstrelEventSourceMutex()
{
    // A function-local static is initialised once even when threads race on the first call.
    static const Common::shared_ptr<RecursiveProcessMutex> mutex(new RecursiveProcessMutex());
    return mutex;
}

Common::shared_ptr<RecursiveProcessMutex> GetOstrelEventThreadMutex()
{
    static const Common::shared_ptr<RecursiveProcessMutex> mutex(new RecursiveProcessMutex());
    return mutex;
}

} // namespace Schema
