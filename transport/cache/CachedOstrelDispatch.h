#pragma once

#include <cstdint>

// The cached roads of BMIC (0x8001) and SCSI (0x8002) requests, taken by the gateway while the
// command cache is on. For an enabled handle a data-in request is answered from the recorded
// reply of the same key when it holds at least the asked length, the same sense length (and for
// BMIC the same tag); otherwise it is sent and its reply recorded. A write first empties the cache
// group of the handle, or, for BMIC with the virtual state on, is deferred. The cache flags: 1
// sends a read anyway (a write, for BMIC, without touching the cache), 2 records nothing, 4
// (BMIC) refreshes the volatile fields of a recorded reply instead of recording. Every copy in or
// out of a cache is bounded by the caller's buffers, and a record of a length other than its own
// goes to the library untouched.
uint32_t CachedOstrelControlBMIC(void *handle, uint32_t direction, uint32_t flags, void *request, uint32_t *length,
                                 uint32_t reserved1, uint32_t reserved2);
uint32_t CachedOstrelControlSCSI(void *handle, uint32_t direction, uint32_t flags, void *request, uint32_t *length,
                                 uint32_t reserved1, uint32_t reserved2);

// Copies the fields of a fresh reply that change without a write (recovery counters, the
// surface-analysis status, the MNP progress) into the recorded reply of the key.
void CachedOstrelRefreshReply(uint64_t key, uint8_t *cached, uint32_t cachedLength, const uint8_t *fresh,
                              uint32_t freshLength);
