#pragma once

#include "platform/ostrel/include/ostrel.h"
#include "transport/cache/CacheState.h"

#include <cstdint>

// The BMIC writes that the virtual state simulates, one row per write opcode: which key the
// deferred write takes and how it edits the recorded reply of the sense command that reads the
// same setting back.
struct WriteSimulation {
    uint8_t writeOpcode;
    // Deferred under the request's parameter and index (logical-drive commands), else under 0, 0;
    // a row that records nothing answers true without touching the cache.
    enum class Key : uint8_t { FromRequest, Controller, NotRecorded } key;
    uint8_t senseOpcode;
    // Edits the recorded sense reply (present) from the caller's payload, which some edits change.
    void (*edit)(_CACHE_STATE &state, const OSTREL_BMIC_REQUEST &request, _BMIC_READ_CACHE &reply);
};

// The row of a write opcode, or null when the virtual state does not simulate it.
const WriteSimulation *findWriteSimulation(uint8_t writeOpcode);
