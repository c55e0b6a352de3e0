#pragma once

#include <cstdint>

// The roads of every property write, property read, open and enumeration to the
// device-information library. With the command cache off (always, in this component) each
// wrapper calls its library function once with exactly its own arguments and returns the
// library's status unchanged. With it on, property reads of an enabled handle are served from
// the handle's read cache when the recorded reply has the buffer's length, only the first open of
// each top-level class carries the top-level flag, the first enumeration below an opened
// array-controller collection switches the library's bus rescan off, and enumerations build the
// object tree that groups a controller with the objects below it. A failure is returned unchanged
// and records nothing.
uint32_t CachedOstrelSetObjectInfo(void *handle, uint32_t code, uint32_t reserved, void *data, uint32_t *length);
uint32_t CachedOstrelGetObjectInfo(void *handle, uint32_t infoType, uint32_t index, void *buffer, uint32_t *length);
uint32_t CachedOstrelOpenObject(void *parent, uint32_t objectClass, void **handle, uint32_t reserved1,
                                uint32_t reserved2);
uint32_t CachedOstrelEnumObject(void *parent, uint32_t childClass, uint32_t index, void **child, uint32_t reserved1,
                                uint32_t reserved2);
