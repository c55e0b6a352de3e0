#pragma once

#include <cstdint>

// The one road of every BMIC, SCSI and pass-through request to the device-information library.
// While the command cache is on, BMIC and SCSI requests go to its dispatchers. Otherwise (always,
// in this component) the cache flags are dropped, the other seven arguments go to
// OstrelControlObject unchanged and its status comes back unchanged: no check, copy or failure of
// its own, so data buffers of any size pass straight through.
uint32_t CachedOstrelControlObject(void *handle, uint32_t controlCode, uint32_t direction, uint32_t flags,
                                   void *request, uint32_t *length, uint32_t reserved1, uint32_t reserved2);
