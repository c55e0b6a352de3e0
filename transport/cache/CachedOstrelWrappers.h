#pragma once

#include <cstdint>

// The roads of every property write, property read, open and enumeration to the
// device-information library. The command cache is off in this component, so each wrapper calls
// its library function once with exactly its own arguments and returns the library's status
// unchanged.
uint32_t CachedOstrelSetObjectInfo(void *handle, uint32_t code, uint32_t reserved, void *data, uint32_t *length);
uint32_t CachedOstrelGetObjectInfo(void *handle, uint32_t infoType, uint32_t index, void *buffer, uint32_t *length);
uint32_t CachedOstrelOpenObject(void *parent, uint32_t objectClass, void **handle, uint32_t reserved1,
                                uint32_t reserved2);
uint32_t CachedOstrelEnumObject(void *parent, uint32_t childClass, uint32_t index, void **child, uint32_t reserved1,
                                uint32_t reserved2);

// Whether deferred BMIC writes wait for the handle: 1 in the flag when they do. This component
// never switches the virtual state on, so there is nothing to ask and the query fails
// (OSTREL_STATUS_NOT_SUPPORTED) with the flag untouched.
uint32_t CachedOstrelHasPendingWrites(void *handle, uint16_t *pending);
