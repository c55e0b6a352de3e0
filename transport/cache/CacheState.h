#pragma once

#include "transport/cache/CacheRecords.h"
#include "transport/cache/CheckpointedCache.h"

#include <cstdint>

// A library handle's cache state: whether its replies are served and recorded, whether it follows
// its parent's setting, and its six caches with their checkpoint stacks. A state starts not
// enabled and not inheriting, with every cache and stack empty.
struct _CACHE_STATE {
    bool enabled = false;
    bool inherits = false;
    CheckpointedCache<int32_t, _OSTREL_READ_CACHE> propertyReads;
    CheckpointedCache<int32_t, _OSTREL_WRITE_CACHE> propertyWrites;
    CheckpointedCache<uint64_t, _BMIC_READ_CACHE> bmicReads;
    CheckpointedCache<uint64_t, _BMIC_WRITE_CACHE> bmicWrites;
    CheckpointedCache<_SCSI_KEY, _SCSI_READ_CACHE> scsiReads;
    CheckpointedCache<_SCSI_KEY, _SCSI_WRITE_CACHE> scsiWrites;

    // Calls the function with each of the six caches in turn.
    template <class Function>
    void forEachCache(Function function)
    {
        function(propertyReads);
        function(propertyWrites);
        function(bmicReads);
        function(bmicWrites);
        function(scsiReads);
        function(scsiWrites);
    }

    void emptyLiveCaches()
    {
        forEachCache([](auto &cache) { cache.live.clear(); });
    }

    bool holdsEntries()
    {
        bool any = false;
        forEachCache([&any](auto &cache) { any = any || !cache.live.empty(); });
        return any;
    }

    bool holdsWrites() const
    {
        return !propertyWrites.live.empty() || !bmicWrites.live.empty() || !scsiWrites.live.empty();
    }
};
