#pragma once

#include "transport/cache/CacheState.h"
#include "transport/cache/PayloadBytes.h"

#include <cstdint>
#include <optional>

// How a change of a logical drive's configuration shows in the recorded replies: the geometry
// the controller would compute, and which physical drives became or stopped being data drives or
// spares. A configuration whose stripe size, data-drive count or parity-group count is 0, or that
// is too short to hold the fields, cannot be simulated: nothing is edited then.

// The data drives of a logical drive of fault-tolerance mode m over d drives, distribution mode
// x and parity-group count g, in 16-bit arithmetic; none when the count would divide by g = 0.
std::optional<uint16_t> CachedOstrelDataDriveCount(uint16_t m, uint16_t d, uint16_t x, uint16_t g);

// Sets the blocks on the volume, the big block count and the blocks per drive of a
// configuration; false, with nothing changed, when it cannot be simulated.
bool CachedOstrelRecomputeGeometry(PayloadBytes configuration);

// Marks the drives whose role differs between the old and the new configuration in the handle's
// recorded physical-drive identify replies.
void CachedOstrelUpdateDriveFlags(_CACHE_STATE &state, const PayloadBytes &oldConfiguration,
                                  const PayloadBytes &newConfiguration);

// Whether the controller numbers its physical drives from 0 (so from 128 otherwise), as its
// recorded identify reply says; true without one.
bool CachedOstrelDrivesNumberedFromZero(const _CACHE_STATE &state);
// Whether the handle is a remote object: it has a recorded remote-device property.
bool CachedOstrelIsRemoteObject(const _CACHE_STATE &state);

// The whole simulation of a configuration change on the handle's recorded replies and the
// caller's payload.
void CachedOstrelSimulateConfigurationChange(_CACHE_STATE &state, uint32_t parameter, uint16_t index,
                                             PayloadBytes payload);
