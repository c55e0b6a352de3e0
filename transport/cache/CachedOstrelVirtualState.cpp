#include "transport/cache/CachedOstrelVirtualState.h"

#include "platform/ostrel/include/ostrel.h"
#include "transport/cache/CacheStatus.h"
#include "transport/cache/CommandCache.h"

uint32_t CachedOstrelHasPendingWrites(void *handle, uint16_t *pending)
{
    if (pending == nullptr)
        return CACHE_STATUS_MISSING_ARGUMENT;
    CommandCache &cache = CommandCache::instance();
    const auto lock = cache.lock();
    const _CACHE_STATE *state = cache.find(handle);
    if (state == nullptr)
        return CACHE_STATUS_NO_STATE;
    if (!cache.virtualState)
        return CACHE_STATUS_REFUSED;
    *pending = state->holdsWrites() ? 1 : 0;
    return OSTREL_STATUS_SUCCESS;
}
