#include "transport/cache/CachedOstrelWrappers.h"

#include "platform/ostrel/include/ostrel.h"

uint32_t CachedOstrelSetObjectInfo(void *handle, uint32_t code, uint32_t reserved, void *data, uint32_t *length)
{
    return OstrelSetObjectInfo(handle, code, reserved, data, length);
}

uint32_t CachedOstrelGetObjectInfo(void *handle, uint32_t infoType, uint32_t index, void *buffer, uint32_t *length)
{
    return OstrelGetObjectInfo(handle, infoType, index, buffer, length);
}

uint32_t CachedOstrelOpenObject(void *parent, uint32_t objectClass, void **handle, uint32_t reserved1,
                                uint32_t reserved2)
{
    return OstrelOpenObject(parent, objectClass, handle, reserved1, reserved2);
}

uint32_t CachedOstrelEnumObject(void *parent, uint32_t childClass, uint32_t index, void **child, uint32_t reserved1,
                                uint32_t reserved2)
{
    return OstrelEnumObject(parent, childClass, index, child, reserved1, reserved2);
}

uint32_t CachedOstrelHasPendingWrites(void * /*handle*/, uint16_t * /*pending*/)
{
    return OSTREL_STATUS_NOT_SUPPORTED;
}
