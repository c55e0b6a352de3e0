/*
 * Picks a road for each request: the caching dispatchers or a direct library call. The cache
 * switch is tested first, so with the cache off the control code is never looked at; with it on,
 * other codes still fall through to the library.
 */
#include "transport/cache/CachedOstrelControlObject.h"

#include "platform/ostrel/include/ostrel.h"
#include "transport/cache/CachedOstrelDispatch.h"
#include "transport/cache/CommandCache.h"

uint32_t CachedOstrelControlObject(void *handle, uint32_t controlCode, uint32_t direction, uint32_t flags,
                                   void *request, uint32_t *length, uint32_t reserved1, uint32_t reserved2)
{
    if (CommandCache::instance().switchedOn()) {
        if (controlCode == OSTREL_CONTROL_BMIC)
            return CachedOstrelControlBMIC(handle, direction, flags, request, length, reserved1, reserved2);
        if (controlCode == OSTREL_CONTROL_SCSI)
            return CachedOstrelControlSCSI(handle, direction, flags, request, length, reserved1, reserved2);
    }
    return OstrelControlObject(handle, controlCode, direction, request, length, reserved1, reserved2);
}
