#pragma once

#include <cstdint>

// The virtual state: with it on, BMIC writes to an enabled handle are held back as deferred
// writes and the recorded replies are edited as though the controller had carried them out.
// Statuses as the cache's settings, and 0x80000004 when the virtual state is off.

// 1 in the flag when the handle's own write caches hold anything, else 0.
uint32_t CachedOstrelHasPendingWrites(void *handle, uint16_t *pending);
