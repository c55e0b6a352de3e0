#include "transport/cache/CachedOstrelControlObject.h"

#include "platform/ostrel/include/ostrel.h"

uint32_t CachedOstrelControlObject(void *handle, uint32_t controlCode, uint32_t direction, uint32_t /*flags*/,
                                   void *request, uint32_t *length, uint32_t reserved1, uint32_t reserved2)
{
    return OstrelControlObject(handle, controlCode, direction, request, length, reserved1, reserved2);
}
